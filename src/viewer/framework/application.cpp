#include "framework/application.h"

#include "errors.h"
#include "framework/error_box.h"
#include "framework/modal_scope.h"
#include "os/file_names.h"
#include "os/native_look.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QStyleFactory>

#include <new>
#include <stdexcept>

namespace qel::framework {

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv), title_(TitleFromExecutable(applicationFilePath())) {}

// The forms go first, while the QApplication they need still exists.
TApplication::~TApplication() {
    forms_.clear();
}

TApplication& TApplication::Instance() {
    auto* application = dynamic_cast<TApplication*>(QCoreApplication::instance());
    if (application == nullptr)
        throw std::logic_error("no TApplication is running");
    return *application;
}

QString TApplication::TitleFromExecutable(const QString& path) {
    QString title = QFileInfo(path).fileName();
    const qsizetype dot = title.indexOf(u'.');
    if (dot >= 0)
        title.truncate(dot);
    if (title.size() > 1)
        title = title.first(1) + title.sliced(1).toLower();
    return title;
}

void TApplication::Initialize() {
    QStyle* style = QStyleFactory::create(os::NativeStyleName());
    if (style == nullptr)
        style = QStyleFactory::create(QStringLiteral("Fusion"));
    if (style != nullptr)
        setStyle(style);
    setWindowIcon(MainIcon());
}

QIcon TApplication::MainIcon() {
    // The program's main icon resource holds the drawing and its renderings at 16 to 256 pixels.
    // Qt's SVG icon engine (a plugin) draws the drawing at whatever size a title bar, a task
    // switcher or a screen of high resolution asks for; without the plugin (the Windows build has
    // none) the renderings serve, the next larger one scaled down.
    const QDir mainIcon(QStringLiteral(":/MAINICON"));
    QIcon icon(mainIcon.filePath(QStringLiteral("qelview.svg")));
    if (!icon.isNull() && !icon.pixmap(QSize(256, 256)).isNull())
        return icon;
    icon = QIcon();
    for (const QString& file : mainIcon.entryList({QStringLiteral("*.png")}, QDir::Files))
        icon.addFile(mainIcon.filePath(file));
    return icon;
}

void TApplication::Adopt(std::unique_ptr<QWidget> form) {
    forms_.reserve(forms_.size() + 1);
    if (mainForm_ == nullptr)
        mainForm_ = form.get();
    forms_.push_back(std::move(form));
}

int TApplication::Run() {
    if (mainForm_ != nullptr)
        mainForm_->show();
    return exec();
}

void TApplication::Terminate() {
    QCoreApplication::quit();
}

std::string TApplication::ErrorMessage(const std::exception_ptr& error) {
    return qel::ErrorMessage(error);
}

void TApplication::HandleException(const std::exception_ptr& error) noexcept {
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    ShowException(ErrorMessage(error));
}

void TApplication::ShowException(const std::string& message) {
    QWidget* owner = activeModalWidget();
    if (owner == nullptr)
        owner = activeWindow();
    if (owner == nullptr)
        owner = mainForm_;
    // Messages carry file names, which are in the file system's encoding; a byte that is not
    // valid there shows as U+FFFD.
    TErrorBox box(title_, os::FileNameText(CompleteMessage(message)), owner);
    box.setWindowModality(Qt::ApplicationModal);
    const ModalScope modal;
    box.exec();
}

} // namespace qel::framework
