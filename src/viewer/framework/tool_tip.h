// Tool tips that fit on the screen. Qt's tool tip breaks a plain text only where it has blanks, so
// a long caption without any (a path, a serial number) makes a tip far wider than the screen. Here
// the text is broken into lines that fit: at blanks where a line has them, anywhere where it has
// none.
#pragma once

#include <QRect>
#include <QString>

class QFontMetrics;
class QPoint;
class QWidget;

namespace qel::framework {

// text with line breaks added so that no line is wider than width in metrics: each line is broken
// after its last blank that lets it fit, or else after its last character that fits (at least one
// character a line). Breaks already in text stay.
[[nodiscard]] QString WrapToFit(const QString& text, const QFontMetrics& metrics, int width);

// The most a tool tip's text may take across on a screen whose available area is screen: two
// thirds of it, or nearly all of it where the text of textLength characters would otherwise be
// higher than the screen.
[[nodiscard]] int ToolTipTextWidth(const QRect& screen, const QFontMetrics& metrics,
                                   qsizetype textLength);

// QToolTip::showText with text wrapped to fit the screen at globalPos, shown as plain text
// whatever it holds (a caption such as "<b>x" is not markup).
void ShowFittingToolTip(const QPoint& globalPos, const QString& text, QWidget* widget,
                        const QRect& rect = {});

} // namespace qel::framework
