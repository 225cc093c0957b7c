/*
 * Filters drag and drop events on a window. DroppedFile accepts data only when it holds one local
 * file URL that gives a non-empty name. Enter and move are accepted as a copy only then, and a
 * drop queues the open callback with the name.
 */
#include "file_drop.h"

#include "file_names.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace qel::platform {

std::optional<std::string> DroppedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = data->urls();
    // Several files are refused outright rather than opening the first.
    if (urls.size() != 1)
        return std::nullopt;
    const QUrl& url = urls.front();
    if (!url.isLocalFile())
        return std::nullopt;
    std::string name = LocalFileName(url);
    // An empty name from LocalFileName counts as no file.
    if (name.empty())
        return std::nullopt;
    return name;
}

TFileDrop::TFileDrop(QWidget& window, std::function<void(const std::string&)> open)
    : QObject(&window), open_(std::move(open)) {
    window.setAcceptDrops(true);
    window.installEventFilter(this);
}

bool TFileDrop::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        // The source must also allow copying; the filter returns true either way, so the window
        // itself never sees these events.
        if (DroppedFile(drag->mimeData()) && (drag->possibleActions() & Qt::CopyAction)) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // The data is checked again at the drop itself, which is refused on its own when it
        // carries no file.
        std::optional<std::string> path = DroppedFile(drop->mimeData());
        if (!path) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // Once the drop has returned: the open may show a box, which must not hold up the
        // program the file came from, waiting for the drop to end.
        QMetaObject::invokeMethod(
            this, [this, file = std::move(*path)] { open_(file); }, Qt::QueuedConnection);
        return true;
    }
    default:
        // Events other than drag and drop reach the window as usual.
        return QObject::eventFilter(watched, event);
    }
}

} // namespace qel::platform
