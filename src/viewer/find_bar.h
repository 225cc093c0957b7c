// The find bar at the foot of the window: a text field, Previous and Next, where the search
// stands ("2 of 5") and a close button. It searches the outline store itself, so every item is
// found, also those nested deeper than the view shows; for such an item the deepest ancestor the
// view shows is selected. Hidden until Start() (Ctrl+F).
#pragma once

#include "outline_find.h"
#include "tree_nodes.h"

#include <QPersistentModelIndex>
#include <QString>
#include <QToolBar>

#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QToolButton;

namespace qel::outline_view {
class TTreeView;
}

namespace qel::viewer {

class TFindBar : public QToolBar {
public:
    explicit TFindBar(QWidget* parent = nullptr);

    // The view whose outline is searched and whose item is selected; set once, before use.
    void Attach(qel::outline_view::TTreeView& view);

    // Shows the bar with the focus in its text field, the text selected.
    void Start();
    // Hides the bar and gives the focus back to the outline, the found item still selected.
    void Close();
    void FindNext();
    void FindPrevious();

    [[nodiscard]] QLineEdit* Text() const noexcept { return text_; }
    // Where the search stands: "2 of 5", "No match", ... Empty while no text is typed.
    [[nodiscard]] QString Notice() const;

    [[nodiscard]] static QString NoMatch() { return QStringLiteral("No match"); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TextChanged();
    // Searches from the item the user is on; includeStart also takes that item itself.
    void Find(qel::SearchDirection direction, bool includeStart);
    // The matches of the text typed, listed once per text and outline.
    [[nodiscard]] const std::vector<qel::TTreeNode>& Matches();
    void Forget();
    [[nodiscard]] qel::TTreeNode StartNode() const;
    void Select(qel::FoundItem found, qel::SearchDirection direction);

    qel::outline_view::TTreeView* view_ = nullptr;
    QLineEdit* text_;
    QToolButton* previous_;
    QToolButton* next_;
    QLabel* notice_;
    QToolButton* close_;

    // The text as bytes of the code page; nothing when it holds a character the code page lacks,
    // which then matches no caption.
    std::optional<std::string> bytes_;
    std::optional<std::vector<qel::TTreeNode>> matches_;
    // The item found last and the row selected for it (its shown ancestor when it lies deeper).
    qel::TTreeNode found_ = qel::kNoNode;
    QPersistentModelIndex selectedFor_;
};

} // namespace qel::viewer
