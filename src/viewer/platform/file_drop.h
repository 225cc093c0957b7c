// Opening a file by dropping it on a window. Exactly one local file is taken; several files,
// remote addresses or plain text are refused as soon as the drag enters, so the pointer never
// offers to drop them. The file opens once the drop has ended, through the window's own open
// operation, so that the program the file came from is not held up by what the open shows.
#pragma once

#include <QObject>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QMimeData;

namespace qel::platform {

// The path of the one local file that data carries, as bytes in the file system's encoding, or
// nothing when data carries anything else.
[[nodiscard]] std::optional<std::string> DroppedFile(const QMimeData* data);

class TFileDrop : public QObject {
public:
    // Takes drops on window, which owns this object, and calls open with each dropped file.
    TFileDrop(QWidget& window, std::function<void(const std::string&)> open);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const std::string&)> open_;
};

} // namespace qel::platform
