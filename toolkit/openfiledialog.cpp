#include "toolkit/openfiledialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace openFileDialog {
namespace {
Handler &currentHandler()
{
    static Handler handler;
    return handler;
}
} // namespace

QString getOpenFileName(QWidget *owner, const Request &request)
{
    if (const Handler &handler = currentHandler())
        return handler(owner, request);

    const QString folder = QDir::currentPath();
    QFileDialog dialog(owner, QFileDialog::tr("Open"));
    dialog.setObjectName(request.name);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(request.nameFilters);
    dialog.selectNameFilter(request.selectedNameFilter);
    const QFileInfo start(request.startPath.isEmpty() ? folder : request.startPath);
    if (start.isDir()) {
        dialog.setDirectory(start.absoluteFilePath());
    } else {
        dialog.setDirectory(start.absolutePath());
        dialog.selectFile(start.fileName());
    }
    const bool chosen = dialog.exec() == QDialog::Accepted;
    // Qt's own dialog leaves the current folder alone, but a platform's may
    // not (the old common dialog moved it unless told otherwise), and the
    // program finds its files through it.
    if (QDir::currentPath() != folder)
        QDir::setCurrent(folder);
    if (!chosen)
        return {};
    return dialog.selectedFiles().value(0);
}

Handler setHandler(Handler handler)
{
    return std::exchange(currentHandler(), std::move(handler));
}

} // namespace openFileDialog
