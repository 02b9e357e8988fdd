#pragma once
// The Line command's dialog: width (drawn rows of the line itself), pen style, and the position and
// colour sub-dialogs.
#include <QImage>

#include "builder/dialogs/common/command_dialog.h"
#include "engine/commands/simple_commands.h"

class QComboBox;
class QPainter;

namespace skenvara {

class BuilderServices;

class CLineDlg : public CommandDialog {
    Q_OBJECT
public:
    static constexpr int kWidthRows = 5;
    static constexpr int kRowHeight = 15;

    CLineDlg(BuilderServices& services, const CLine& line, QWidget* parent = nullptr);
    const CLine& line() const { return line_; }

    QComboBox* width_list() const { return width_; }
    QComboBox* style_list() const { return style_; }
    QPushButton* position_button() const { return position_; }
    QPushButton* colour_button() const { return colour_; }

    // Draws width row `row` into `rect` with the copy's pen style and colour.
    void PaintWidthRow(QPainter& painter, const QRect& rect, int row, bool focused) const;
    // Width row `row` as drawn now, at `width` pixels.
    QImage RenderWidthRow(int row, int width = 120, bool focused = false) const;

protected:
    bool Commit() override;

private:
    void EditPosition();
    void EditColour();
    void ApplyWidthRule();

    BuilderServices& services_;
    CLine line_;
    QComboBox* width_;
    QComboBox* style_;
    QPushButton* position_;
    QPushButton* colour_;
};

}  // namespace skenvara
