// The main window: menu bar, a thin tool bar, the outline view and the find bar at its foot, with
// the commands Open, Compare With, Copy to Clipboard and Exit and the keys Ctrl+F (Find), F5
// (Reload) and Alt+Down / Alt+Up (next / previous difference). The components come from the form
// resource main.ui and keep its names.
//
// A comparison shows the file open (old) against a second one (new) as one merged outline
// (TComparisonOutline), with a line at the window's foot naming both files and the counts; File,
// Open ends it. While comparing, Document() is the old file.
#pragma once

#include "find_bar.h"
#include "framework/help_handler.h"
#include "framework/open_dialog.h"
#include "open_document.h"
#include "outline_view/tree_view.h"
#include "string_list.h"

#include <QMainWindow>
#include <QPersistentModelIndex>

#include <memory>
#include <string>
#include <string_view>

class QLabel;

namespace Ui {
class TFrmMain;
}

namespace qel {
class TComparisonOutline;
}

class TFrmMain : public QMainWindow {
    Q_OBJECT

public:
    // The client area below the menu bar at start.
    static constexpr int kClientWidth = 639;
    static constexpr int kClientHeight = 418;

    explicit TFrmMain(QWidget* parent = nullptr);
    ~TFrmMain() override;

    TFrmMain(const TFrmMain&) = delete;
    TFrmMain& operator=(const TFrmMain&) = delete;

    // The outline view and what the form resource cannot hold (both children of the window).
    // The menus, their items and the tool bar are found by their names.
    [[nodiscard]] qel::outline_view::TTreeView* tvSettings() const noexcept;
    [[nodiscard]] qel::framework::TOpenDialog* OpenDialog() const noexcept { return openDialog_; }
    [[nodiscard]] qel::framework::THelpHandler* hlpMain() const noexcept { return hlpMain_; }
    [[nodiscard]] qel::viewer::TFindBar* FindBar() const noexcept;
    // What is open: its name, its content and the outline the view shows.
    [[nodiscard]] const qel::viewer::TOpenDocument& Document() const noexcept { return *document_; }

    // Loads the file at path (its bytes as the file system takes them) and shows its outline, as
    // File, Open does with the file chosen in the dialog. An error is reported in the error box
    // and leaves the outline as it was.
    void OpenFile(const std::string& path);
    // OpenFile for a file named on the command line: path is made absolute against the current
    // folder first, and the next File, Open offers it as after a confirmed dialog.
    void OpenFileFromCommandLine(const std::string& path);
    // Opens oldPath and compares it with newPath, as File, Open and then Compare With do; a file
    // that cannot be read is reported and leaves the view as it was (the new file is read
    // first). The first form is for a drop,
    // the second for the command line, whose names it makes absolute as OpenFileFromCommandLine.
    void CompareFiles(const std::string& oldPath, const std::string& newPath);
    void CompareFilesFromCommandLine(const std::string& oldPath, const std::string& newPath);
    // The comparison shown, or null while one file (or none) is shown.
    [[nodiscard]] const qel::TComparisonOutline* Comparison() const noexcept {
        return comparison_.get();
    }
    // The line naming the compared files and the counts (in a status bar of its own); null until
    // the first comparison, hidden while not comparing.
    [[nodiscard]] QLabel* ComparisonLine() const noexcept { return comparisonLine_; }

    // Replaces the outline of tvSettings with the outline of lines and removes from lines the lines
    // that became items; then expands the outline and leaves nothing selected. If the build fails,
    // the items built so far stay, neither expanded nor selected, and the error passes on. The
    // document builds and holds the outline (the name and content it has stay).
    void BuildOutline(qel::TStringList& lines);
    // The caption of a settings line.
    [[nodiscard]] std::string TextAfterColon(std::string_view line) const;

public slots:
    // Bound to the menu items by the form resource.
    void Open1Click();
    void Exit1Click();
    void CopytoClipboard1Click();
    // Ctrl+F and F5; no menu item carries them.
    void Find1Click();
    // Reads the file opened last again, or both files of a comparison. The item selected stays
    // selected, and the view where it was, when the new outline (or merged outline) has an item at
    // its place (its row and its ancestors' rows).
    void Reload1Click();
    // Asks for a second file and compares the file open (old) with it (new); enabled once a file
    // is open. A file that cannot be read is reported and leaves the view as it was.
    void CompareWith1Click();
    // Alt+Down and Alt+Up, no menu item: select the next or previous difference of a comparison
    // (an item nested deeper than shown selects its deepest shown ancestor); nothing past either
    // end, and nothing while not comparing.
    void NextDifference1Click();
    void PreviousDifference1Click();

private:
    // The document's listener: shows its outline, expanded when it is complete, which ends a
    // comparison (except while the comparison itself reloads its old file).
    void ShowOutline(const std::shared_ptr<const qel::TTreeNodes>& outline, bool complete);
    // Shows the open dialog titled title for a settings file; false when it was cancelled.
    [[nodiscard]] bool AskForSettingsFile(const QString& title);
    // The name of a file named on the command line, to load; offered by the next File, Open.
    [[nodiscard]] std::string FromCommandLine(const std::string& path);
    // Compares the document with newDocument and shows the comparison.
    void Compare(std::unique_ptr<qel::viewer::TOpenDocument> newDocument);
    // Reads both compared files again and compares them.
    void ReloadComparison();
    void EndComparison() noexcept;
    void ShowComparisonLine(const QString& text);
    void GoToDifference(bool forward);

    std::unique_ptr<Ui::TFrmMain> ui_;
    std::unique_ptr<qel::viewer::TOpenDocument> document_;
    // While comparing: the new file, and the comparison shown.
    std::unique_ptr<qel::viewer::TOpenDocument> newDocument_;
    std::shared_ptr<const qel::TComparisonOutline> comparison_;
    bool reloadingComparison_ = false;
    // The difference that the row selected last by GoToDifference stands for (its deepest shown
    // ancestor), so that the next step goes on from the difference rather than finding it again.
    qel::TTreeNode difference_ = qel::kNoNode;
    QPersistentModelIndex differenceRow_;
    QLabel* comparisonLine_ = nullptr;
    qel::framework::TOpenDialog* openDialog_;
    qel::framework::THelpHandler* hlpMain_;
};

// The main window, set by the program entry.
extern TFrmMain* FrmMain;
