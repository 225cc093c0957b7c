#include "framework/tool_tip.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

#include <algorithm>

namespace qel::framework {

namespace {
// Room the tip's frame, margins and indent take around its text, with some to spare.
constexpr int kTipFrame = 16;
} // namespace

QString WrapToFit(const QString& text, const QFontMetrics& metrics, int width) {
    QStringList wrapped;
    for (const QString& paragraph : text.split(u'\n')) {
        qsizetype start = 0;
        while (start < paragraph.size()) {
            // The longest run from start that fits, whole characters only (a surrogate pair
            // counts as one).
            qsizetype end = start;
            int used = 0;
            while (end < paragraph.size()) {
                const qsizetype next =
                    paragraph[end].isHighSurrogate() && end + 1 < paragraph.size() ? end + 2
                                                                                   : end + 1;
                const int advance = metrics.horizontalAdvance(paragraph.sliced(end, next - end));
                if (end > start && used + advance > width)
                    break;
                used += advance;
                end = next;
            }
            if (end < paragraph.size()) {
                // A blank right after the run hangs at its end; otherwise the line ends after
                // the run's last blank, where it has one past its start.
                const qsizetype blank = paragraph.lastIndexOf(u' ', end);
                if (blank == end || blank > start)
                    end = blank + 1;
            }
            wrapped.push_back(paragraph.sliced(start, end - start));
            start = end;
        }
        if (paragraph.isEmpty())
            wrapped.push_back(QString());
    }
    return wrapped.join(u'\n');
}

int ToolTipTextWidth(const QRect& screen, const QFontMetrics& metrics, qsizetype textLength) {
    const int most = std::max(1, screen.width() - kTipFrame);
    const int preferred = std::max(1, most * 2 / 3);
    // Lines of about that many characters, each a line's height.
    const long long perLine =
        std::max<long long>(1, preferred / std::max(1, metrics.averageCharWidth()));
    const long long height = (textLength / perLine + 1) * metrics.lineSpacing();
    return height + kTipFrame > screen.height() ? most : preferred;
}

void ShowFittingToolTip(const QPoint& globalPos, const QString& text, QWidget* widget,
                        const QRect& rect) {
    const QScreen* screen = QGuiApplication::screenAt(globalPos);
    if (screen == nullptr)
        screen = widget != nullptr ? widget->screen() : QGuiApplication::primaryScreen();
    const QFontMetrics metrics(QToolTip::font());
    const QString lines =
        screen != nullptr
            ? WrapToFit(text, metrics,
                        ToolTipTextWidth(screen->availableGeometry(), metrics, text.size()))
            : text;
    // QToolTip takes a text that looks like markup for rich text; such a text is given as rich
    // text that shows it as written, line for line.
    const QString shown = Qt::mightBeRichText(lines)
                              ? QStringLiteral("<p style=\"white-space:pre\">") +
                                    lines.toHtmlEscaped() + QStringLiteral("</p>")
                              : lines;
    QToolTip::showText(globalPos, shown, widget, rect);
}

} // namespace qel::framework
