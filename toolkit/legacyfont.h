#pragma once

#include <QFont>
#include <QString>

// The windows ask for the fonts they were drawn with ("MS Sans Serif",
// "Verdana"). Linux desktops rarely have them, so each request carries a
// sans-serif style hint and fontconfig picks the nearest family.
QFont legacyFont(const QString &family, qreal points, bool bold = false, bool underline = false);

inline QFont sansSerif(qreal points, bool bold = false, bool underline = false)
{
    return legacyFont(QStringLiteral("MS Sans Serif"), points, bold, underline);
}

inline QFont verdana(qreal points, bool bold = false, bool underline = false)
{
    return legacyFont(QStringLiteral("Verdana"), points, bold, underline);
}
