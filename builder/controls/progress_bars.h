#pragma once
// Two progress bars that draw their own bar and a centred text (a caption or the percentage) in two
// colours: one over the filled part, one over the rest. CProgressCtrlEx has fixed colours; CProgressBarEx
// takes colours through its setters (a default colour follows the system palette) and can stand upright.
#include <QColor>
#include <QString>
#include <QWidget>

namespace skenvara {

// State and painting shared by the two bars.
class ProgressBase : public QWidget {
    Q_OBJECT
public:
    explicit ProgressBase(QWidget* parent = nullptr);

    // Stores the range without repainting.
    void SetRange(int lower, int upper);
    int GetUpper() const { return upper_; }
    // Returns the previous step.
    int SetStep(int step);
    // SetPos(position + step).
    int StepIt();
    // Stores the position and repaints only when the width of the bar changed; returns the old position.
    int SetPos(int position);
    int GetPos() const { return position_; }

    // The caption shown in place of the percentage; repaints when it changed.
    void SetText(const QString& text);
    QString Text() const { return text_; }
    // Shows or hides the text; repaints when it changed.
    void SetShowText(bool show);

    // The filled share of the range in 0..1 (a position outside the range is held at its ends); 0 for an
    // empty range.
    double Fraction() const;
    // The width (or height, upright) of the filled part in pixels for a bar `extent` pixels long.
    int BarExtent(int extent) const;
    // What the bar says: the caption, or the percentage "NN%".
    QString DisplayText() const;
    // How many times the bar was painted (lets tests see that a no-change SetPos did not repaint).
    int paint_count() const { return paint_count_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    virtual bool IsVertical() const { return false; }
    virtual QColor BarColour() const = 0;
    virtual QColor BackgroundColour() const = 0;
    virtual QColor TextOverBar() const = 0;
    virtual QColor TextOverBackground() const = 0;

private:
    int Length() const { return IsVertical() ? height() : width(); }

    int position_ = 0;
    int step_ = 1;
    int upper_ = 100;
    int lower_ = 0;
    QString text_;
    bool show_text_ = true;
    int last_bar_extent_ = -1;
    int paint_count_ = 0;
};

class CProgressCtrlEx : public ProgressBase {
    Q_OBJECT
public:
    explicit CProgressCtrlEx(QWidget* parent = nullptr) : ProgressBase(parent) {}

protected:
    QColor BarColour() const override;
    QColor BackgroundColour() const override;
    QColor TextOverBar() const override { return BackgroundColour(); }
    QColor TextOverBackground() const override { return BarColour(); }
};

class CProgressBarEx : public ProgressBase {
    Q_OBJECT
public:
    explicit CProgressBarEx(QWidget* parent = nullptr) : ProgressBase(parent) {}

    // Each returns the previous colour (invalid: the default) and repaints.
    QColor SetBarColour(const QColor& colour);
    QColor SetBackgroundColour(const QColor& colour);
    // An upright bar fills from the bottom and shows no text.
    void SetVertical(bool vertical);

protected:
    bool IsVertical() const override { return vertical_; }
    QColor BarColour() const override;
    QColor BackgroundColour() const override;
    QColor TextOverBar() const override;
    QColor TextOverBackground() const override;

private:
    QColor bar_colour_, background_colour_;
    bool vertical_ = false;
};

}  // namespace skenvara
