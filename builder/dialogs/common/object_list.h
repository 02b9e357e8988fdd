#pragma once
// The list of a scene's object definitions of one kind (Image/Text or Media) in which a referring
// command picks its target. Ctrl+click clears the choice (no target).
#include <QListView>
#include <vector>

#include "engine/model/command.h"

class QLabel;

namespace skenvara {

class CCommandList;

class ObjectList : public QListView {
    Q_OBJECT
public:
    explicit ObjectList(QWidget* parent = nullptr);

    // Lists the commands of `kind` (kCmdImageText or kCmdMedia) of `list` in scene order by their short
    // names and selects `target`'s row.
    void Fill(const CCommandList& list, CommandType kind, const CCommand* target);
    // The command of the selected row, or null.
    CCommand* SelectedCommand() const;
    int count() const;
    // The name shown in `row`.
    QString RowText(int row) const;
    // Where `row` is drawn in the viewport.
    QRect RowRect(int row) const;
    // Makes `row` the current and only selected row.
    void SelectRow(int row);
    // Gives the list's label the "Deselect - Ctrl+click" tool tip.
    static void SetDeselectTip(QLabel* label);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    class Rows;
    Rows* rows_;
};

}  // namespace skenvara
