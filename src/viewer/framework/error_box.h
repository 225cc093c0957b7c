// The box that shows an error: plain text, whatever the message holds (a file name such as
// "<b>x.QEL" shows as written, not as markup), and every character of it visible. Qt's message
// box wraps only between words, so a long file name without blanks would be cut off at the
// box's edge; here a part too long for a line breaks inside it. A text too long for the screen
// scrolls inside the box, so that the box, its OK button included, stays on the screen. The box's
// text, and so what Ctrl+C copies, stays exactly the message.
#pragma once

#include <QMessageBox>
#include <QString>

class QLabel;

namespace qel::framework {

class TErrorBox : public QMessageBox {
public:
    // A stop icon, one OK button, title as caption and text as the message.
    TErrorBox(const QString& title, const QString& text, QWidget* parent);

    // The label that shows the text.
    [[nodiscard]] QLabel* TextLabel() const;

protected:
    bool event(QEvent* event) override;

private:
    // Lets the text break inside a word where a word is too long for a line, and sizes the
    // text's area for the lines this gives, scrolling beyond half the screen's height. Qt lays
    // the text out again (and back to breaking between words only) when the box shows, when its
    // layout, font or style changes.
    void WrapLongWords();
    // Places the box again over its parent and within the screen, once it has grown.
    void KeepOnScreen();
};

} // namespace qel::framework
