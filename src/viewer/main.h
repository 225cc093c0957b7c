// The main window: menu bar, a thin tool bar, the outline view and the find bar at its foot, with
// the commands Open, Copy to Clipboard and Exit and the keys Ctrl+F (Find) and F5 (Reload). The
// components come from the form resource main.ui and keep its names.
#pragma once

#include "find_bar.h"
#include "open_document.h"
#include "platform/help_handler.h"
#include "platform/open_dialog.h"
#include "platform/tree_view.h"
#include "string_list.h"

#include <QMainWindow>

#include <memory>
#include <string>
#include <string_view>

namespace Ui {
class TFrmMain;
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
    [[nodiscard]] qel::platform::TTreeView* tvSettings() const noexcept;
    [[nodiscard]] qel::platform::TOpenDialog* OpenDialog() const noexcept { return openDialog_; }
    [[nodiscard]] qel::platform::THelpHandler* hlpMain() const noexcept { return hlpMain_; }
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
    // Reads the file opened last again. The item selected stays selected, and the view where it
    // was, when the new outline has an item at its place (its row and its ancestors' rows).
    void Reload1Click();

private:
    // The document's listener: shows its outline, expanded when it is complete.
    void ShowOutline(const std::shared_ptr<const qel::TTreeNodes>& outline, bool complete);

    std::unique_ptr<Ui::TFrmMain> ui_;
    std::unique_ptr<qel::viewer::TOpenDocument> document_;
    qel::platform::TOpenDialog* openDialog_;
    qel::platform::THelpHandler* hlpMain_;
};

// The main window, set by the program entry.
extern TFrmMain* FrmMain;
