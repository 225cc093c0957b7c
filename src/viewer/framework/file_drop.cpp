/*
 * Takes drags that carry one or two local files and hands their paths to a callback once the drop
 * is over. DroppedFiles is the one test for drag enter, drag move and drop, so the pointer offers
 * a drop only where the drop will open its files. The event filter on the window answers those
 * three events itself and passes every other event on. The callback is queued, so it runs after
 * the drop event has returned.
 */
#include "framework/file_drop.h"

#include "os/file_names.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace qel::framework {

std::optional<std::vector<std::string>> DroppedFiles(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = data->urls();
    // No URLs, or more than kMaxDroppedFiles, refuses the whole drop; so does any remote URL or
    // empty name below. A partial list is never returned.
    if (urls.isEmpty() || urls.size() > kMaxDroppedFiles)
        return std::nullopt;
    std::vector<std::string> names;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            return std::nullopt;
        std::string name = os::LocalFileName(url);
        if (name.empty())
            return std::nullopt;
        names.push_back(std::move(name));
    }
    return names;
}

TFileDrop::TFileDrop(QWidget& window, std::function<void(const std::vector<std::string>&)> open)
    : QObject(&window), open_(std::move(open)) {
    window.setAcceptDrops(true);
    window.installEventFilter(this);
}

bool TFileDrop::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        // Only copying is offered; a drag whose source allows no copy is refused even when it
        // carries good files.
        if (DroppedFiles(drag->mimeData()) && (drag->possibleActions() & Qt::CopyAction)) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        // Handled either way, so the window itself never sees the drag.
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // The data is tested again at the drop, since only what it carries now is opened.
        std::optional<std::vector<std::string>> paths = DroppedFiles(drop->mimeData());
        if (!paths) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // Once the drop has returned: the open may show a box, which must not hold up the
        // program the files came from, waiting for the drop to end.
        QMetaObject::invokeMethod(
            this, [this, files = std::move(*paths)] { open_(files); }, Qt::QueuedConnection);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace qel::framework
