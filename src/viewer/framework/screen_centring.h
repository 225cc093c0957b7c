// Places a top-level window, frame included, in the middle of its screen's available area when it
// is first shown. The frame that a window manager adds is known only once the window manager has
// taken the window in: until then the window is centred by its own size, and it moves by the
// frame once the frame shows. Without a window manager there is no frame and the first placement
// stands.
#pragma once

#include <QObject>
#include <QWidget>

namespace qel::framework {

// The top left corner at which a window of frameSize stands centred in available.
[[nodiscard]] QPoint CentredPosition(QSize frameSize, const QRect& available);

class ScreenCentring : public QObject {
public:
    // Centres window now; window owns this object.
    explicit ScreenCentring(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Centre();

    QWidget& window_;
};

} // namespace qel::framework
