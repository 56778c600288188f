// The other program in a drag and drop with Huevix 98: a window that drags a
// colour out, or one that takes drops and tells what it got.
//
//   colourpeer source [--colour #RRGGBB] [--text TEXT]
//   colourpeer target
//
// Both windows are 200 x 200 at 40, 40. The source starts a drag of what it
// was given when the left button is pressed on it and moved; the target takes
// every drop that carries a colour or a text. Each says on standard output,
// one line at a time, what happened: "dragging", "action copy", "result
// copy" or "result ignore" for the source; "enter", "move", "colour #rrggbb",
// "text ..." and "dropped" for the target.

#include <QApplication>
#include <QColor>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QWidget>

#include <cstdio>
#include <optional>

namespace {

void say(const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

QString actionName(Qt::DropAction action)
{
    switch (action) {
    case Qt::CopyAction:
        return QStringLiteral("copy");
    case Qt::MoveAction:
        return QStringLiteral("move");
    case Qt::LinkAction:
        return QStringLiteral("link");
    default:
        return QStringLiteral("ignore");
    }
}

class Source : public QWidget
{
public:
    Source(std::optional<QColor> colour, std::optional<QString> text)
        : m_colour(colour), m_text(text)
    {
        setWindowTitle(QStringLiteral("Colour source"));
    }

protected:
    void mousePressEvent(QMouseEvent *event) override { m_pressedAt = event->position().toPoint(); }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!m_pressedAt || !(event->buttons() & Qt::LeftButton) ||
            (event->position().toPoint() - *m_pressedAt).manhattanLength() <
                QApplication::startDragDistance())
            return;
        m_pressedAt.reset();
        auto *data = new QMimeData;
        if (m_colour)
            data->setColorData(*m_colour);
        if (m_text)
            data->setText(*m_text);
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        QObject::connect(drag, &QDrag::actionChanged, this,
                         [](Qt::DropAction action) { say("action " + actionName(action)); });
        say(QStringLiteral("dragging"));
        say("result " + actionName(drag->exec(Qt::CopyAction)));
    }

private:
    std::optional<QColor> m_colour;
    std::optional<QString> m_text;
    std::optional<QPoint> m_pressedAt;
};

class Target : public QWidget
{
public:
    Target()
    {
        setWindowTitle(QStringLiteral("Colour target"));
        setAcceptDrops(true);
    }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        say(QStringLiteral("enter"));
        take(event);
    }
    void dragMoveEvent(QDragMoveEvent *event) override
    {
        take(event);
        say(QStringLiteral("move"));
    }
    void dropEvent(QDropEvent *event) override
    {
        const QMimeData *data = event->mimeData();
        if (data->hasColor())
            say("colour " + qvariant_cast<QColor>(data->colorData()).name());
        if (data->hasText())
            say("text " + data->text());
        take(event);
        say(QStringLiteral("dropped"));
    }

private:
    static void take(QDropEvent *event)
    {
        if (event->mimeData()->hasColor() || event->mimeData()->hasText()) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else {
            event->ignore();
        }
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    QWidget *window = nullptr;
    if (arguments.value(1) == QLatin1String("source")) {
        std::optional<QColor> colour;
        std::optional<QString> text;
        for (qsizetype i = 2; i + 1 < arguments.size(); i += 2) {
            if (arguments[i] == QLatin1String("--colour"))
                colour = QColor::fromString(arguments[i + 1]);
            else if (arguments[i] == QLatin1String("--text"))
                text = arguments[i + 1];
        }
        window = new Source(colour, text);
    } else if (arguments.value(1) == QLatin1String("target")) {
        window = new Target;
    } else {
        std::fputs("usage: colourpeer source [--colour #RRGGBB] [--text TEXT] | target\n", stderr);
        return 2;
    }
    window->setGeometry(40, 40, 200, 200);
    window->show();
    const int status = app.exec();
    delete window;
    return status;
}
