/*
 * Builds one font from its arguments; the fractional point size keeps 8.25 unrounded.
 */
#include "toolkit/legacyfont.h"

QFont legacyFont(const QString &family, qreal points, bool bold, bool underline)
{
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}
