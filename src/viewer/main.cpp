// The form's generated code calls its window FrmMain, as the global below is called: it comes
// first, before that global is declared.
#include "ui_main.h"

#include "main.h"

#include "comparison_outline.h"
#include "framework/application.h"
#include "framework/file_drop.h"
#include "framework/form_image.h"
#include "framework/screen_centring.h"
#include "framework/separator_accessible.h"
#include "os/file_names.h"
#include "outline_find.h"
#include "settings_line.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolButton>

#include <vector>

TFrmMain* FrmMain = nullptr;

using qel::framework::Application;

TFrmMain::TFrmMain(QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::TFrmMain>()),
      openDialog_(new qel::framework::TOpenDialog(this)),
      hlpMain_(new qel::framework::THelpHandler(this)) {
    ui_->setupUi(this);
    document_ = std::make_unique<qel::viewer::TOpenDocument>();
    document_->Listen([this](const std::shared_ptr<const qel::TTreeNodes>& outline, bool complete) {
        ShowOutline(outline, complete);
    });
    // Keys without a menu item work through actions of the window itself.
    addActions({ui_->Find1, ui_->Reload1, ui_->NextDifference1, ui_->PreviousDifference1});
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
    qel::framework::InstallToolBarSeparatorAccessibility();
    for (QAction* separator : {ui_->ToolButton3, ui_->ToolButton8}) {
        if (QWidget* line = ui_->ToolBar->widgetForAction(separator))
            line->setAccessibleName(QStringLiteral("Separator"));
    }

    // A file dropped on the window opens as one chosen in the dialog; two are compared, the first
    // as the old one.
    new qel::framework::TFileDrop(*this, [this](const std::vector<std::string>& paths) {
        if (paths.size() == 2)
            CompareFiles(paths[0], paths[1]);
        else
            OpenFile(paths.front());
    });

    resize(kClientWidth, kClientHeight + ui_->MainMenu->sizeHint().height());
    new qel::framework::ScreenCentring(*this);
    ui_->tvSettings->setFocus();
}

TFrmMain::~TFrmMain() = default;

qel::outline_view::TTreeView* TFrmMain::tvSettings() const noexcept {
    return ui_->tvSettings;
}

qel::viewer::TFindBar* TFrmMain::FindBar() const noexcept {
    return ui_->FindBar;
}

void TFrmMain::BuildOutline(qel::TStringList& lines) {
    document_->Build(lines);
}

void TFrmMain::ShowOutline(const std::shared_ptr<const qel::TTreeNodes>& outline, bool complete) {
    if (reloadingComparison_)
        return;
    EndComparison();
    ui_->CompareWith1->setEnabled(document_->IsOpen());
    ui_->tvSettings->Items().Show(outline);
    if (complete)
        ui_->tvSettings->FullExpand();
    ui_->tvSettings->selectionModel()->clear();
}

void TFrmMain::EndComparison() noexcept {
    comparison_.reset();
    newDocument_.reset();
    difference_ = qel::kNoNode;
    if (comparisonLine_ != nullptr)
        comparisonLine_->parentWidget()->hide();
}

void TFrmMain::ShowComparisonLine(const QString& text) {
    if (comparisonLine_ == nullptr) {
        // Made for the first comparison, at the window's foot below the find bar: the window at
        // start has no status bar.
        auto* bar = new QStatusBar(this);
        bar->setObjectName(QStringLiteral("ComparisonBar"));
        bar->setAccessibleName(QStringLiteral("Comparison"));
        bar->setSizeGripEnabled(false);
        auto* line = new QLabel(bar);
        line->setObjectName(QStringLiteral("ComparisonLine"));
        line->setTextFormat(Qt::PlainText);
        bar->addWidget(line, 1);
        setStatusBar(bar);
        comparisonLine_ = line;
    }
    comparisonLine_->setText(text);
    comparisonLine_->parentWidget()->show();
}

void TFrmMain::Compare(std::unique_ptr<qel::viewer::TOpenDocument> newDocument) {
    auto comparison = std::make_shared<const qel::TComparisonOutline>(document_->SharedOutline(),
                                                                      newDocument->SharedOutline());
    const qel::TOutlineDiff& diff = comparison->Diff();
    const auto shortName = [](const std::string& name) {
        return QFileInfo(qel::os::FileNameText(name)).fileName();
    };
    const QString line =
        QStringLiteral("%1 \u2192 %2: %3 removed, %4 added, %5 changed")
            .arg(shortName(document_->FileName()), shortName(newDocument->FileName()))
            .arg(diff.RemovedCount())
            .arg(diff.AddedCount())
            .arg(diff.ChangedCount());
    newDocument_ = std::move(newDocument);
    comparison_ = comparison;
    difference_ = qel::kNoNode;
    ShowComparisonLine(line);
    ui_->tvSettings->Items().ShowComparison(std::move(comparison));
    ui_->tvSettings->FullExpand();
    ui_->tvSettings->selectionModel()->clear();
}

void TFrmMain::ReloadComparison() {
    // The new file first: when either cannot be read, the comparison shown stays, as it holds the
    // outlines it was made of.
    newDocument_->Reload();
    {
        const QScopedValueRollback<bool> reloading(reloadingComparison_, true);
        document_->Reload();
    }
    std::unique_ptr<qel::viewer::TOpenDocument> newDocument = std::move(newDocument_);
    Compare(std::move(newDocument));
}

std::string TFrmMain::TextAfterColon(std::string_view line) const {
    return std::string(qel::TextAfterColon(line));
}

// Each command runs through the application, which reports an error that escapes it; the
// commands themselves catch nothing, and what they create is freed when they end.

void TFrmMain::OpenFile(const std::string& path) {
    Application().Dispatch([this, &path] { document_->Load(path); });
}

std::string TFrmMain::FromCommandLine(const std::string& path) {
    // Made absolute from the bytes as given, so that a name that is not valid in the system's
    // encoding still reaches the file. A name that cannot be made absolute (an empty one, or a
    // relative one when the current folder is gone) is tried and reported as given, and not
    // offered again.
    std::optional<std::string> absolute = qel::os::AbsoluteFileName(path);
    if (!absolute)
        return path;
    openDialog_->SetFileName(*absolute);
    return std::move(*absolute);
}

void TFrmMain::OpenFileFromCommandLine(const std::string& path) {
    Application().Dispatch([this, &path] { document_->Load(FromCommandLine(path)); });
}

void TFrmMain::CompareFiles(const std::string& oldPath, const std::string& newPath) {
    Application().Dispatch([this, &oldPath, &newPath] {
        // The new file first: when either file cannot be read, the view stays as it was.
        auto newDocument = std::make_unique<qel::viewer::TOpenDocument>();
        newDocument->Load(newPath);
        document_->Load(oldPath);
        Compare(std::move(newDocument));
    });
}

void TFrmMain::CompareFilesFromCommandLine(const std::string& oldPath, const std::string& newPath) {
    Application().Dispatch([this, &oldPath, &newPath] {
        // The old file's name last, so that the next File, Open offers it.
        const std::string newName = FromCommandLine(newPath);
        auto newDocument = std::make_unique<qel::viewer::TOpenDocument>();
        newDocument->Load(newName);
        document_->Load(FromCommandLine(oldPath));
        Compare(std::move(newDocument));
    });
}

bool TFrmMain::AskForSettingsFile(const QString& title) {
    openDialog_->SetFilter("Settings (*.QEL)|*.QEL|All Files (*.*)|*.*");
    openDialog_->setWindowTitle(title);
    return openDialog_->Execute();
}

void TFrmMain::Open1Click() {
    Application().Dispatch([this] {
        if (!AskForSettingsFile(QStringLiteral("Open Settings File")))
            return;
        document_->Load(openDialog_->FileName());
    });
}

void TFrmMain::Exit1Click() {
    Application().Dispatch([] { qel::framework::TApplication::Terminate(); });
}

void TFrmMain::CopytoClipboard1Click() {
    Application().Dispatch([this] {
        const QImage image = qel::framework::GetFormImage(*this);
        QGuiApplication::clipboard()->setImage(image);
    });
}

void TFrmMain::Find1Click() {
    Application().Dispatch([this] { ui_->FindBar->Start(); });
}

void TFrmMain::CompareWith1Click() {
    Application().Dispatch([this] {
        if (!document_->IsOpen() || !AskForSettingsFile(QStringLiteral("Compare With")))
            return;
        auto newDocument = std::make_unique<qel::viewer::TOpenDocument>();
        newDocument->Load(openDialog_->FileName());
        Compare(std::move(newDocument));
    });
}

void TFrmMain::NextDifference1Click() {
    GoToDifference(true);
}

void TFrmMain::PreviousDifference1Click() {
    GoToDifference(false);
}

void TFrmMain::GoToDifference(bool forward) {
    Application().Dispatch([this, forward] {
        if (!comparison_)
            return;
        qel::outline_view::TTreeView* view = ui_->tvSettings;
        const QModelIndex current = view->currentIndex();
        qel::TTreeNode from = qel::kNoNode;
        if (current.isValid())
            from = difference_ != qel::kNoNode && current == differenceRow_
                       ? difference_
                       : qel::outline_view::TTreeNodesModel::NodeOf(current);
        const qel::TDiffItem next = comparison_->Diff().NextDifference(from, forward);
        if (next == qel::kNoDiffItem)
            return;
        const qel::TTreeNode shown =
            qel::AncestorAtMost(*comparison_->Nodes(), next,
                                static_cast<std::size_t>(qel::outline_view::kMaxExpandedLevel));
        const QModelIndex index = view->Items().IndexOf(shown);
        view->setCurrentIndex(index);
        view->scrollTo(index);
        difference_ = next;
        differenceRow_ = index;
    });
}

void TFrmMain::Reload1Click() {
    Application().Dispatch([this] {
        if (!document_->IsOpen())
            return;
        qel::outline_view::TTreeView* view = ui_->tvSettings;
        const QModelIndex current = view->currentIndex();
        const std::vector<std::size_t> place =
            current.isValid() && view->selectionModel()->isSelected(current)
                ? qel::RowPath(view->Items().Items(),
                               qel::outline_view::TTreeNodesModel::NodeOf(current))
                : std::vector<std::size_t>{};
        const int top = view->verticalScrollBar()->value();
        const int left = view->horizontalScrollBar()->value();

        if (comparison_)
            ReloadComparison();
        else
            document_->Reload();

        const qel::TTreeNode node = qel::NodeAtRowPath(view->Items().Items(), place);
        if (node == qel::kNoNode)
            return;
        view->setCurrentIndex(view->Items().IndexOf(node));
        view->verticalScrollBar()->setValue(top);
        view->horizontalScrollBar()->setValue(left);
    });
}
