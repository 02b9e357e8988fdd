/*
 * Shows and edits a copy of a Play command's wait settings. The constructor turns the copy into
 * PlaySettingsChoices, lets PlaySettingsRules work out which controls take input, and fills the
 * widgets. Each click then goes to the matching rule step, and ShowRules mirrors the rules'
 * choices and enabled flags back onto the widgets. The copy is written back only by ReadControls,
 * which runs both for OK (Commit) and for "Default size", and which refuses the whole read at the
 * first bad field.
 */
#include "builder/dialogs/media/play_settings_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <climits>

#include "builder/dialogs/common/arrow_field.h"
#include "builder/dialogs/common/dialog_support.h"
#include "builder/dialogs/common/field_values.h"
#include "builder/dialogs/common/position_group.h"
#include "engine/records/display_param.h"

namespace skenvara {
namespace {

// The unit passed to ReadMeasurementField when the seconds field is read.
constexpr const char* kSecondsUnit = "sec";

PositionGroup* MakeAxis(const QString& title, QWidget* parent) {
    // Both axes offer the same two modes, so the X and Y groups differ only in their title.
    return new PositionGroup(title, {{kPosAbsolute, "Absolute"}, {kPosCentre, "Centered"}}, parent);
}

}  // namespace

CPlaySettingsDlg::CPlaySettingsDlg(const CPlayWaitParam& param, const CCommand& owner, int32_t kind,
                                   Size flash_frame, QWidget* parent)
    : CommandDialog(owner, parent),
      flash_frame_(flash_frame),
      rules_({}),
      play_{new QRadioButton(tr("&Wait while media plays"), this),
            new QRadioButton(tr("&No wait - Play in endless loop"), this),
            new QRadioButton(tr("No wait - Play 1 time only"), this)},
      repeat_{new QRadioButton(tr("&Infinite"), this), new QRadioButton(tr("&Repeat"), this)},
      count_(new ArrowField(this)),
      timer_(new QCheckBox(tr("Timer (Flash, recommended for action scripts)"), this)),
      seconds_(new ArrowField(this)),
      x_(MakeAxis(tr("X position"), this)),
      y_(MakeAxis(tr("Y position"), this)),
      width_(new QLineEdit(this)),
      height_(new QLineEdit(this)),
      fullscreen_(new QCheckBox(tr("Fullscreen (Flash only)"), this)),
      default_size_(new QPushButton(tr("Default size"), this)) {
    param_.CopyFrom(param);
    setWindowTitle(tr("Play Settings"));
    content()->addWidget(BuildPlayControl());
    content()->addWidget(BuildPlace());
    // The count field is bound to 1..kArrowMaxCount (5000). That is a narrower range than the
    // 1..kMaxCount (999999) that ReadControls accepts for typed input.
    count_->BindInteger(1, kArrowMaxCount);

    PlaySettingsChoices choices;
    choices.kind = kind;
    // Wait comes before loop, so a param with both flags set opens in the waiting mode. A param
    // with neither set opens as play once.
    choices.play_mode = param_.wait ? kPlayWait : param_.loop ? kPlayEndless : kPlayOnce;
    choices.repeat = param_.infinite ? kRepeatInfinite : kRepeatCount;
    choices.timer = param_.timed != 0;
    choices.fullscreen = param_.fullscreen != 0;
    choices.x_absolute = param_.x_mode == kPosAbsolute;
    choices.y_absolute = param_.y_mode == kPosAbsolute;
    // rules_ is rebuilt here from the full choices, because Open needs the media kind to decide
    // the position and size controls.
    rules_ = PlaySettingsRules(choices);
    // Open may change the choices: fullscreen is dropped for a non-Flash kind, and play once
    // becomes endless under the timer. The widgets are therefore filled from the rules afterwards,
    // not from param_.
    rules_.Open();
    FillControls();
    ConnectControls();
}

QGroupBox* CPlaySettingsDlg::BuildPlayControl() {
    auto* control = new QGroupBox(tr("Play control"), this);
    auto* modes = new QGridLayout(control);
    modes->addWidget(play_[kPlayWait], 0, 0, 1, 3);
    // The repeat radios belong to the waiting mode: a group of their own under it.
    auto* repeats = new QWidget(control);
    auto* repeat_grid = new QGridLayout(repeats);
    // The left margin indents the repeat radios under "Wait while media plays".
    repeat_grid->setContentsMargins(20, 0, 0, 0);
    repeat_grid->addWidget(repeat_[kRepeatInfinite], 0, 0);
    repeat_grid->addWidget(repeat_[kRepeatCount], 1, 0);
    repeat_grid->addWidget(count_, 1, 1);
    repeat_grid->addWidget(new QLabel(tr("time(s)"), repeats), 1, 2);
    modes->addWidget(repeats, 1, 0, 1, 3);
    modes->addWidget(play_[kPlayEndless], 2, 0, 1, 3);
    modes->addWidget(play_[kPlayOnce], 3, 0, 1, 3);
    modes->addWidget(timer_, 4, 0, 1, 3);
    modes->addWidget(seconds_, 5, 1);
    modes->addWidget(new QLabel(tr("[sec]"), control), 5, 2);
    return control;
}

QGroupBox* CPlaySettingsDlg::BuildPlace() {
    auto* place = new QGroupBox(tr("Position && size"), this);
    auto* grid = new QGridLayout(place);
    grid->addWidget(x_, 0, 0);
    grid->addWidget(y_, 0, 1);
    auto* width_label = new QLabel(tr("Width"), place);
    auto* height_label = new QLabel(tr("Height"), place);
    width_label->setBuddy(width_);
    height_label->setBuddy(height_);
    grid->addWidget(width_label, 1, 0);
    grid->addWidget(width_, 2, 0);
    grid->addWidget(height_label, 1, 1);
    grid->addWidget(height_, 2, 1);
    grid->addWidget(fullscreen_, 3, 0);
    grid->addWidget(default_size_, 3, 1);
    return place;
}

void CPlaySettingsDlg::ConnectControls() {
    for (int mode : {kPlayWait, kPlayEndless, kPlayOnce})
        connect(play_[mode], &QRadioButton::clicked, this, [this, mode] {
            rules_.ChoosePlayMode(mode);
            ShowRules();
        });
    for (int choice : {kRepeatInfinite, kRepeatCount})
        connect(repeat_[choice], &QRadioButton::clicked, this, [this, choice] {
            rules_.ChooseRepeat(choice);
            ShowRules();
        });
    connect(timer_, &QCheckBox::clicked, this, [this](bool on) {
        rules_.SetTimer(on);
        ShowRules();
    });
    connect(fullscreen_, &QCheckBox::clicked, this, [this](bool on) {
        rules_.SetFullscreen(on);
        ShowRules();
    });
    for (auto [group, is_x] : {std::pair{x_, true}, std::pair{y_, false}})
        for (int32_t mode : {kPosAbsolute, kPosCentre})
            connect(group->radio(mode), &QRadioButton::clicked, this, [this, mode, is_x = is_x] {
                is_x ? rules_.ChooseX(mode == kPosAbsolute) : rules_.ChooseY(mode == kPosAbsolute);
                ShowRules();
            });
    connect(seconds_, &ArrowField::stepped, this, [this](bool up) {
        // The arrows step at most the first 20 characters of the seconds text, up to kMaxSeconds.
        // The result is trimmed before it is shown.
        const std::string stepped =
            StepSecondsField(seconds_->edit()->text().left(20).toStdString(), up, kMaxSeconds, "");
        seconds_->edit()->setText(ToQString(stepped).trimmed());
    });
    connect(default_size_, &QPushButton::clicked, this, &CPlaySettingsDlg::DefaultSize);
}

void CPlaySettingsDlg::FillControls() {
    count_->edit()->setText(QString::number(param_.count));
    // The duration is held as the command's milliseconds in single precision seconds.
    const float seconds = static_cast<float>(param_.timed_milliseconds) * 0.001f;
    seconds_->edit()->setText(ToQString(FormatSignificant(seconds)));
    x_->field()->setText(QString::number(param_.x));
    y_->field()->setText(QString::number(param_.y));
    width_->setText(QString::number(param_.width));
    height_->setText(QString::number(param_.height));
    // The radios and boxes are set by ShowRules, not from param_, because the rules may have
    // changed them when the dialog opened.
    ShowRules();
}

void CPlaySettingsDlg::ShowRules() {
    const PlaySettingsChoices& c = rules_.choices();
    const PlaySettingsEnabled& e = rules_.enabled();
    // The choice values index the arrays directly: play modes 0..2 index play_, and repeat choices
    // 0..1 index repeat_.
    play_[c.play_mode]->setChecked(true);
    repeat_[c.repeat]->setChecked(true);
    timer_->setChecked(c.timer);
    fullscreen_->setChecked(c.fullscreen);
    x_->SetMode(c.x_absolute ? kPosAbsolute : kPosCentre);
    y_->SetMode(c.y_absolute ? kPosAbsolute : kPosCentre);

    // Both repeat radios share one enabled flag.
    for (QRadioButton* r : repeat_) r->setEnabled(e.repeat);
    count_->setEnabled(e.count);
    play_[kPlayOnce]->setEnabled(e.once);
    timer_->setEnabled(e.timer);
    seconds_->setEnabled(e.seconds);
    for (int32_t mode : {kPosAbsolute, kPosCentre}) {
        x_->radio(mode)->setEnabled(e.x_radios);
        y_->radio(mode)->setEnabled(e.y_radios);
    }
    x_->field()->setEnabled(e.x);
    y_->field()->setEnabled(e.y);
    width_->setEnabled(e.width);
    height_->setEnabled(e.height);
    fullscreen_->setEnabled(e.fullscreen);
    default_size_->setEnabled(e.default_size);
}

bool CPlaySettingsDlg::ReadControls() {
    // The seconds are parsed first, but the count is checked and reported before them. When both
    // fields are bad, the count's error is the one shown.
    const FieldResult<double> seconds =
        ReadMeasurementField(seconds_->edit()->text().toStdString(), kSecondsUnit, 0, kMaxSeconds);
    int32_t count = 0, x = 0, y = 0, width = 0, height = 0;
    // Fields are checked in order: count, seconds, X, Y, width, height. The first refused one is
    // reported and the read stops there.
    if (!ReadInteger(count_->edit(), 1, kMaxCount, count)) return false;
    if (!seconds.ok()) {
        ReportFieldError(seconds_->edit(), seconds.error);
        return false;
    }
    if (!ReadInteger(x_->field(), INT_MIN, INT_MAX, x) || !ReadInteger(y_->field(), INT_MIN, INT_MAX, y) ||
        !ReadInteger(width_, INT_MIN, INT_MAX, width) || !ReadInteger(height_, INT_MIN, INT_MAX, height))
        return false;
    // Writing starts only after every field has passed, so a refused read leaves param_ exactly as
    // it was.
    const PlaySettingsChoices& c = rules_.choices();
    param_.count = count;
    param_.x = x;
    param_.y = y;
    param_.width = width;
    param_.height = height;
    // Flags and modes come from the rules' choices rather than from the widgets; the two agree
    // because ShowRules mirrors the choices after each step.
    param_.timed = c.timer ? 1 : 0;
    param_.fullscreen = c.fullscreen ? 1 : 0;
    param_.x_mode = c.x_absolute ? kPosAbsolute : kPosCentre;
    param_.y_mode = c.y_absolute ? kPosAbsolute : kPosCentre;
    param_.infinite = c.repeat == kRepeatInfinite ? 1 : 0;
    // At most one of wait and loop is set; play once clears both. The constructor maps the flags
    // back to the modes in the same way.
    param_.wait = c.play_mode == kPlayWait ? 1 : 0;
    param_.loop = c.play_mode == kPlayEndless ? 1 : 0;
    // For example, 1.5 typed seconds are stored as milliseconds.
    param_.timed_milliseconds = SecondsToMilliseconds(*seconds.value);
    return true;
}

void CPlaySettingsDlg::DefaultSize() {
    // Everything typed is read first so that it survives the refill below. A bad field stops the
    // reset, with its error reported.
    if (!ReadControls()) return;
    // Only the sides change, to the frame size passed to the constructor. FillControls then shows
    // every field from param_ again.
    param_.width = flash_frame_.cx;
    param_.height = flash_frame_.cy;
    FillControls();
}

bool CPlaySettingsDlg::Commit() {
    // OK succeeds only when every field reads; otherwise the dialog stays open on the reported
    // field.
    return ReadControls();
}

}  // namespace skenvara
