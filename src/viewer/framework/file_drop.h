// Opening a file by dropping it on a window. One local file, or two (which the window compares),
// are taken; more files, remote addresses or plain text are refused as soon as the drag enters,
// so the pointer never offers to drop them. The files open once the drop has ended, through the
// window's own operation, so that the program they came from is not held up by what it shows.
#pragma once

#include <QObject>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QMimeData;

namespace qel::framework {

// The most files a drop takes: two, to compare.
inline constexpr int kMaxDroppedFiles = 2;

// The paths of the one or two local files that data carries, in its order, as bytes in the file
// system's encoding, or nothing when data carries anything else.
[[nodiscard]] std::optional<std::vector<std::string>> DroppedFiles(const QMimeData* data);

class TFileDrop : public QObject {
public:
    // Takes drops on window, which owns this object, and calls open with the dropped files (one
    // or two) of each drop.
    TFileDrop(QWidget& window, std::function<void(const std::vector<std::string>&)> open);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const std::vector<std::string>&)> open_;
};

} // namespace qel::framework
