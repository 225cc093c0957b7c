// The form's generated code calls its window FrmMain, as the global below is called: it comes
// first, before that global is declared.
#include "ui_main.h"

#include "main.h"

#include "outline_find.h"
#include "platform/application.h"
#include "platform/file_drop.h"
#include "platform/file_names.h"
#include "platform/form_image.h"
#include "platform/screen_centring.h"
#include "platform/separator_accessible.h"
#include "settings_line.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QScrollBar>
#include <QToolButton>

#include <vector>

TFrmMain* FrmMain = nullptr;

using qel::platform::Application;

TFrmMain::TFrmMain(QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::TFrmMain>()),
      openDialog_(new qel::platform::TOpenDialog(this)),
      hlpMain_(new qel::platform::THelpHandler(this)) {
    ui_->setupUi(this);
    document_ = std::make_unique<qel::viewer::TOpenDocument>();
    document_->Listen([this](const std::shared_ptr<const qel::TTreeNodes>& outline, bool complete) {
        ShowOutline(outline, complete);
    });
    // Keys without a menu item work through actions of the window itself.
    addActions({ui_->Find1, ui_->Reload1});
    ui_->FindBar->Attach(*ui_->tvSettings);
    openDialog_->setObjectName(QStringLiteral("OpenDialog"));
    // The filter kept with the form; the Open command replaces it before every use.
    openDialog_->SetFilter(
        "Settings (*.QEL)|*.QEL|Log (*.CSV)|*.CSV|All Files (*.*)|*.*|Calibration(*.CAL)|*.CAL");
    hlpMain_->setObjectName(QStringLiteral("hlpMain"));

    // What the tool bar holds besides its two separators: the button that would show the items
    // that do not fit, which never shows. Assistive technology meets them all, so all get names.
    for (QToolButton* button : ui_->ToolBar->findChildren<QToolButton*>()) {
        if (button->accessibleName().isEmpty())
            button->setAccessibleName(QStringLiteral("More tool bar items"));
    }
    qel::platform::InstallToolBarSeparatorAccessibility();
    for (QAction* separator : {ui_->ToolButton3, ui_->ToolButton8}) {
        if (QWidget* line = ui_->ToolBar->widgetForAction(separator))
            line->setAccessibleName(QStringLiteral("Separator"));
    }

    // A file dropped on the window opens as one chosen in the dialog.
    new qel::platform::TFileDrop(*this, [this](const std::string& path) { OpenFile(path); });

    resize(kClientWidth, kClientHeight + ui_->MainMenu->sizeHint().height());
    new qel::platform::ScreenCentring(*this);
    ui_->tvSettings->setFocus();
}

TFrmMain::~TFrmMain() = default;

qel::platform::TTreeView* TFrmMain::tvSettings() const noexcept {
    return ui_->tvSettings;
}

qel::viewer::TFindBar* TFrmMain::FindBar() const noexcept {
    return ui_->FindBar;
}

void TFrmMain::BuildOutline(qel::TStringList& lines) {
    document_->Build(lines);
}

void TFrmMain::ShowOutline(const std::shared_ptr<const qel::TTreeNodes>& outline, bool complete) {
    ui_->tvSettings->Items().Show(outline);
    if (complete)
        ui_->tvSettings->FullExpand();
    ui_->tvSettings->selectionModel()->clear();
}

std::string TFrmMain::TextAfterColon(std::string_view line) const {
    return std::string(qel::TextAfterColon(line));
}

// Each command runs through the application, which reports an error that escapes it; the
// commands themselves catch nothing, and what they create is freed when they end.

void TFrmMain::OpenFile(const std::string& path) {
    Application().Dispatch([this, &path] { document_->Load(path); });
}

void TFrmMain::OpenFileFromCommandLine(const std::string& path) {
    Application().Dispatch([this, &path] {
        // Made absolute from the bytes as given, so that a name that is not valid in the
        // system's encoding still reaches the file. A name that cannot be made absolute (an
        // empty one, or a relative one when the current folder is gone) is tried and reported
        // as given, and not offered again.
        const std::optional<std::string> absolute = qel::platform::AbsoluteFileName(path);
        if (!absolute) {
            document_->Load(path);
            return;
        }
        openDialog_->SetFileName(*absolute);
        document_->Load(*absolute);
    });
}

void TFrmMain::Open1Click() {
    Application().Dispatch([this] {
        openDialog_->SetFilter("Settings (*.QEL)|*.QEL|All Files (*.*)|*.*");
        openDialog_->setWindowTitle(QStringLiteral("Open Settings File"));
        if (!openDialog_->Execute())
            return;
        document_->Load(openDialog_->FileName());
    });
}

void TFrmMain::Exit1Click() {
    Application().Dispatch([] { qel::platform::TApplication::Terminate(); });
}

void TFrmMain::CopytoClipboard1Click() {
    Application().Dispatch([this] {
        const QImage image = qel::platform::GetFormImage(*this);
        QGuiApplication::clipboard()->setImage(image);
    });
}

void TFrmMain::Find1Click() {
    Application().Dispatch([this] { ui_->FindBar->Start(); });
}

void TFrmMain::Reload1Click() {
    Application().Dispatch([this] {
        if (!document_->IsOpen())
            return;
        qel::platform::TTreeView* view = ui_->tvSettings;
        const QModelIndex current = view->currentIndex();
        const std::vector<std::size_t> place =
            current.isValid() && view->selectionModel()->isSelected(current)
                ? qel::RowPath(document_->Outline(),
                               qel::platform::TTreeNodesModel::NodeOf(current))
                : std::vector<std::size_t>{};
        const int top = view->verticalScrollBar()->value();
        const int left = view->horizontalScrollBar()->value();

        document_->Reload();

        const qel::TTreeNode node = qel::NodeAtRowPath(document_->Outline(), place);
        if (node == qel::kNoNode)
            return;
        view->setCurrentIndex(view->Items().IndexOf(node));
        view->verticalScrollBar()->setValue(top);
        view->horizontalScrollBar()->setValue(left);
    });
}
