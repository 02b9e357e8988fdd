#pragma once
// The list of a scene's object definitions of one kind (Image/Text or Media) in which a referring
// command picks its target. Ctrl+click clears the choice (no target).
#include <QListWidget>
#include <vector>

#include "engine/model/command.h"

class QLabel;

namespace skenvara {

class CCommandList;

class ObjectList : public QListWidget {
    Q_OBJECT
public:
    explicit ObjectList(QWidget* parent = nullptr);

    // Lists the commands of `kind` (kCmdImageText or kCmdMedia) of `list` in scene order by their short
    // names and selects `target`'s row.
    void Fill(const CCommandList& list, CommandType kind, const CCommand* target);
    // The command of the selected row, or null.
    CCommand* SelectedCommand() const;
    // Gives the list's label the "Deselect - Ctrl+click" tool tip.
    static void SetDeselectTip(QLabel* label);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The command of each row, in row order: rows are only ever made by Fill, so the row number finds the
    // command without a value stored in every item.
    std::vector<CCommand*> commands_;
};

}  // namespace skenvara
