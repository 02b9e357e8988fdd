/*
 * Builds the two settings panels of a wizard sequence and moves values between their controls and
 * a CWizardSequence. SequenceSettingsPanel is built in a fixed order: layout and signal wiring use
 * the widgets that the earlier build steps created. Fill raises `filling_` while it writes the
 * controls, so signals those writes cause never become `changed()`. Read parses the edits against
 * their ranges and keeps the old value when a field fails. Small rule methods show or enable
 * dependent controls for show or move mode, the effect and the wait box; they run both on user
 * clicks and after Fill, and MediaSettingsPanel follows the same pattern for media.
 */
#include "builder/wizard/pages/sequence_settings_panel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include "builder/dialogs/common/arrow_field.h"
#include "builder/dialogs/common/effect_list.h"
#include "builder/dialogs/common/field_values.h"
#include "builder/dialogs/common/position_group.h"

namespace skenvara {
namespace {

// kMaxSeconds bounds the wait that Read accepts, and kSpinMax bounds the arrow fields themselves.
// Both are 100, so the two limits agree.
constexpr int kMaxSeconds = 100;
constexpr int kSpinMax = 100;

// Tile and Stretch fill the screen: they take no show position.
bool FillsScreen(int effect) {
    return effect == 1 || effect == 2;
}

// `out` is written only when the result is ok. This is how Read keeps a sequence's stored value
// when a field is empty or holds text that does not parse.
void ReadField(const QLineEdit* field, int lo, int hi, int32_t& out) {
    const FieldResult<int> v = ReadIntegerField(field->text().toStdString(), lo, hi);
    if (v.ok()) out = *v.value;
}

// A position group without a title of its own (the frame around it has one), its radios and edit named.
PositionGroup* NamedGroup(bool horizontal, int first_radio, int edit, QWidget* parent) {
    // The title is empty because the enclosing frame carries the title.
    auto* group = new PositionGroup({}, AllPositionChoices(horizontal), parent);
    group->setFlat(true);
    // Radio ids run from `first_radio` upward, one per mode from 0 to kPosAbsolute. The base ids
    // passed in below are six apart.
    for (int mode = 0; mode <= kPosAbsolute; ++mode) WithControlId(group->radio(mode), first_radio + mode);
    WithControlId(group->field(), edit);
    return group;
}

// The mode is set before the text, and the value is written in decimal.
void FillGroup(PositionGroup* group, int32_t mode, int32_t value) {
    group->SetMode(mode);
    group->field()->setText(QString::number(value));
}

void ReadGroup(const PositionGroup* group, int32_t& mode, int32_t& value) {
    // A negative Mode() leaves the stored mode as it was. The value is still read.
    if (group->Mode() >= 0) mode = group->Mode();
    // Positions are bounded to plus or minus kPositionLimit, that is -5000 to 5000.
    ReadField(group->field(), -SequenceSettingsPanel::kPositionLimit, SequenceSettingsPanel::kPositionLimit,
              value);
}

QLineEdit* UrlBox(int id, QWidget* parent) {
    auto* url = WithControlId(new QLineEdit(parent), id);
    // The URL box is display only. Read never reads it back, so the prefix added by WithScheme
    // never reaches a sequence.
    url->setReadOnly(true);
    return url;
}

QString WithScheme(const std::string& url) {
    // The prefix is always added in front of the stored string, whatever that string holds.
    return QStringLiteral("http://") + QString::fromStdString(url);
}

}  // namespace

// The steps run in this order because LayOut and ConnectControls use the widgets the Build steps
// create. SetMoveMode(false) and ApplyWaitRule then give the show-mode state before any Fill.
SequenceSettingsPanel::SequenceSettingsPanel(SequenceKind kind, bool insert_wording, QWidget* parent)
    : QWidget(parent) {
    BuildSequenceControls(kind == kSequenceText, insert_wording);
    BuildEffects();
    BuildPositions();
    LayOut(kind == kSequenceText);
    ConnectControls();
    SetMoveMode(false);
    ApplyWaitRule();
}

void SequenceSettingsPanel::BuildSequenceControls(bool text, bool insert_wording) {
    // The word "text" or "image" is placed into the labels below.
    const QString object = text ? tr("text") : tr("image");
    show_ = WithControlId(new QRadioButton(tr("Show"), this), 1236);
    move_ = WithControlId(new QRadioButton(tr("Move"), this), 197);
    // The button group, owned by the panel, makes Show and Move exclusive.
    auto* modes = new QButtonGroup(this);
    modes->addButton(show_);
    modes->addButton(move_);
    // Only the insert dialogs' image panel gets the "&l" mnemonic. The text panel never has one.
    clear_ = WithControlId(new QCheckBox((insert_wording && !text ? tr("C&lear screen before showing ")
                                                                  : tr("Clear screen before showing ")) +
                                             object,
                                         this),
                           1240);
    wait_ = WithControlId(new QCheckBox(tr("Wait"), this), 1239);
    seconds_ = WithControlId(new ArrowField(this), 1094);
    // The arrow field accepts 1 to 100.
    seconds_->BindInteger(1, kSpinMax);
    // The inner edit gets its own id so tests can reach it apart from the arrow field.
    WithControlId(seconds_->edit(), 1019);
    seconds_label_ = WithControlId(new QLabel(this), 1260);
    // Without insert wording this label says "image" even on the text panel.
    hide_ = WithControlId(
        new QCheckBox(tr("Hide %1 at the end of the sequence").arg(insert_wording ? object : tr("image")),
                      this),
        1241);
}

void SequenceSettingsPanel::BuildEffects() {
    effects_ = WithControlId(new QGroupBox(tr("Effects (available for show only!)"), this), 1294);
    effect_ = WithControlId(new QComboBox(effects_), 1310);
    pause_ = WithControlId(new QSlider(Qt::Horizontal, effects_), 1150);
    // The slider runs from 100 to 1000 in steps of 1 and starts at the minimum.
    pause_->setRange(kMinPause, kMaxPause);
    pause_->setSingleStep(1);
    pause_->setValue(kMinPause);
    auto* min_label = WithControlId(new QLabel(tr("Min"), effects_), 1357);
    max_label_ = WithControlId(new QLabel(tr("Max"), effects_), 1358);
    pause_label_ = WithControlId(new QLabel(tr("Pause"), effects_), 1359);
    // The value label stays empty until Fill runs or the slider moves.
    pause_value_ = WithControlId(new QLabel(effects_), 1345);
    auto* effects_grid = new QGridLayout(effects_);
    effects_grid->addWidget(effect_, 0, 0, 1, 3);
    effects_grid->addWidget(min_label, 1, 0);
    effects_grid->addWidget(pause_, 1, 1);
    effects_grid->addWidget(max_label_, 1, 2);
    effects_grid->addWidget(pause_label_, 2, 0);
    effects_grid->addWidget(pause_value_, 2, 1);
    // Fill selects an entry by CWizardSequence::Effect used as an index, so the order of this list
    // is the meaning of Effect.
    FillEffectList(effect_, 0);
}

void SequenceSettingsPanel::BuildPositions() {
    // Frames 1410 and 1411 hold the show groups in show mode and the start groups in move mode.
    frame_x_ = WithControlId(new QGroupBox(this), 1410);
    frame_y_ = WithControlId(new QGroupBox(this), 1411);
    frame_end_x_ = WithControlId(new QGroupBox(tr("End Position - X"), this), 1412);
    frame_end_y_ = WithControlId(new QGroupBox(tr("End Position - Y"), this), 1413);
    // Each show group shares its frame with a start group. SetMoveMode shows only one of the pair
    // at a time.
    show_x_ = NamedGroup(true, 1370, 1005, frame_x_);
    start_x_ = NamedGroup(true, 1382, 1001, frame_x_);
    show_y_ = NamedGroup(false, 1376, 1006, frame_y_);
    start_y_ = NamedGroup(false, 1388, 1002, frame_y_);
    end_x_ = NamedGroup(true, 1394, 1003, frame_end_x_);
    end_y_ = NamedGroup(false, 1400, 1004, frame_end_y_);
    // In each of the two frames the show group sits above its start group. Only one of them is
    // visible at once.
    for (auto [frame, a, b] :
         {std::tuple{frame_x_, show_x_, start_x_}, std::tuple{frame_y_, show_y_, start_y_}}) {
        auto* box = new QVBoxLayout(frame);
        box->addWidget(a);
        box->addWidget(b);
    }
    (new QVBoxLayout(frame_end_x_))->addWidget(end_x_);
    (new QVBoxLayout(frame_end_y_))->addWidget(end_y_);
}

void SequenceSettingsPanel::LayOut(bool text) {
    // The text panel's URL box gets id 1020, the image panel's 1016.
    url_ = UrlBox(text ? 1020 : 1016, this);
    auto* url_label = new QLabel(
        text ? tr("Absolute text file URL (optional)") : tr("Absolute image file URL (optional)"), this);

    auto* layout = new QGridLayout(this);
    auto* mode_row = new QHBoxLayout;
    mode_row->addWidget(show_);
    mode_row->addWidget(move_);
    mode_row->addStretch();
    layout->addLayout(mode_row, 0, 0, 1, 2);
    layout->addWidget(clear_, 1, 0, 1, 2);
    auto* wait_row = new QHBoxLayout;
    wait_row->addWidget(wait_);
    wait_row->addWidget(seconds_);
    wait_row->addWidget(seconds_label_, 1);
    layout->addLayout(wait_row, 2, 0, 1, 2);
    layout->addWidget(hide_, 3, 0, 1, 2);
    layout->addWidget(effects_, 4, 0, 1, 2);
    // The four position frames each span rows 0 to 4, in columns 2 to 5, beside the column of
    // mode, wait and effect controls.
    layout->addWidget(frame_x_, 0, 2, 5, 1);
    layout->addWidget(frame_y_, 0, 3, 5, 1);
    layout->addWidget(frame_end_x_, 0, 4, 5, 1);
    layout->addWidget(frame_end_y_, 0, 5, 5, 1);
    layout->addWidget(url_label, 5, 0);
    // The URL box spans the five columns right of its label.
    layout->addWidget(url_, 5, 1, 1, 5);
}

void SequenceSettingsPanel::ConnectControls() {
    // `clicked` is emitted only for user action, never for setChecked. Fill's writes therefore do
    // not run these handlers, and Fill applies the rules itself.
    connect(show_, &QRadioButton::clicked, this, [this] {
        SetMoveMode(false);
        UserChanged();
    });
    connect(move_, &QRadioButton::clicked, this, [this] {
        SetMoveMode(true);
        UserChanged();
    });
    for (QCheckBox* box : {clear_, hide_})
        connect(box, &QCheckBox::clicked, this, &SequenceSettingsPanel::UserChanged);
    connect(wait_, &QCheckBox::clicked, this, [this] {
        ApplyWaitRule();
        UserChanged();
    });
    // textChanged also fires for Fill's setText. The `filling_` guard in UserChanged keeps that
    // from emitting `changed`.
    connect(seconds_->edit(), &QLineEdit::textChanged, this, &SequenceSettingsPanel::UserChanged);
    // This also fires for Fill's setCurrentIndex: the rule is applied, but `changed` is held back
    // by `filling_`.
    connect(effect_, &QComboBox::currentIndexChanged, this, [this] {
        ApplyEffectRule();
        UserChanged();
    });
    // While the slider is dragged the value label lags; the value it ends on is shown on release.
    connect(pause_, &QSlider::sliderReleased, this, [this] {
        pause_value_->setText(QString::number(pause_->value()));
        UserChanged();
    });
    // Keys and clicks on the groove move the slider without a release: they count as a release.
    connect(pause_, &QSlider::valueChanged, this, [this](int v) {
        // Values passed during a drag are skipped here, and the release handler takes the final
        // one. Fill's setValue also arrives here, with `changed` held back by `filling_`.
        if (pause_->isSliderDown()) return;
        pause_value_->setText(QString::number(v));
        UserChanged();
    });
    // textEdited fires only when the user types, not for Fill's setText.
    ForEachGroup([this](PositionGroup* g, auto, auto) {
        for (int mode = 0; mode <= kPosAbsolute; ++mode)
            connect(g->radio(mode), &QRadioButton::clicked, this, &SequenceSettingsPanel::UserChanged);
        connect(g->field(), &QLineEdit::textEdited, this, &SequenceSettingsPanel::UserChanged);
    });
}

void SequenceSettingsPanel::UserChanged() {
    // `filling_` is true only while Fill runs.
    if (!filling_) emit changed();
}

void SequenceSettingsPanel::Fill(const CWizardSequence& s) {
    // The flag must be cleared at the end. A return placed before that would leave the panel
    // silent for every later user change.
    filling_ = true;
    // Both radios are set explicitly. Any nonzero UseMove means move mode.
    show_->setChecked(s.UseMove == 0);
    move_->setChecked(s.UseMove != 0);
    clear_->setChecked(s.ClearFirst != 0);
    wait_->setChecked(s.WaitAfter != 0);
    seconds_->edit()->setText(QString::number(s.WaitSeconds));
    hide_->setChecked(s.HideAtEnd != 0);
    // An Effect outside the list falls back to entry 0. For example, -1 or a value equal to the
    // count both select 0.
    effect_->setCurrentIndex(s.Effect >= 0 && s.Effect < effect_->count() ? s.Effect : 0);
    // QSlider clamps to 100 to 1000, so an EffectPause of 50 puts the slider at 100, and Read then
    // returns 100. The label shows the raw value.
    pause_->setValue(s.EffectPause);
    pause_value_->setText(QString::number(s.EffectPause));
    // `mode` and `value` are pointers to members handed over by ForEachGroup.
    ForEachGroup([&s](PositionGroup* g, auto mode, auto value) { FillGroup(g, s.*mode, s.*value); });
    // The rules are reapplied here because setChecked and setCurrentIndex did not run the click
    // handlers that normally apply them.
    SetMoveMode(s.UseMove != 0);
    ApplyWaitRule();
    ApplyEffectRule();
    filling_ = false;
}

void SequenceSettingsPanel::Read(CWizardSequence& s) const {
    // Check states are stored as 0 or 1.
    s.UseMove = move_->isChecked() ? 1 : 0;
    s.ClearFirst = clear_->isChecked() ? 1 : 0;
    s.WaitAfter = wait_->isChecked() ? 1 : 0;
    // The seconds are read whether or not Wait is checked, within 1 to 100.
    ReadField(seconds_->edit(), 1, kMaxSeconds, s.WaitSeconds);
    s.HideAtEnd = hide_->isChecked() ? 1 : 0;
    // The combo index is stored directly; it is -1 if the combo holds no entries.
    s.Effect = effect_->currentIndex();
    // The pause comes from the slider, so it always lies within 100 to 1000.
    s.EffectPause = pause_->value();
    // All six groups are read, the hidden ones included, so both the show positions and the move
    // positions are kept.
    ForEachGroup([&s](const PositionGroup* g, auto mode, auto value) { ReadGroup(g, s.*mode, s.*value); });
}

void SequenceSettingsPanel::SetUrl(const std::string& url) {
    // An empty URL clears the box and gets no prefix.
    url_->setText(url.empty() ? QString() : WithScheme(url));
}

void SequenceSettingsPanel::SetMoveMode(bool move) {
    // Show mode shows the show groups and the effects. Move mode shows the start groups and the
    // end frames instead.
    for (QWidget* w :
         {static_cast<QWidget*>(show_x_), static_cast<QWidget*>(show_y_), static_cast<QWidget*>(effects_)})
        w->setVisible(!move);
    for (QWidget* w : {static_cast<QWidget*>(start_x_), static_cast<QWidget*>(start_y_),
                       static_cast<QWidget*>(frame_end_x_), static_cast<QWidget*>(frame_end_y_)})
        w->setVisible(move);
    // The shared frames change their titles with the mode.
    frame_x_->setTitle(move ? tr("Start Position - X") : tr("Show Position - X"));
    frame_y_->setTitle(move ? tr("Start Position - Y") : tr("Show Position - Y"));
    seconds_label_->setText(move ? tr("second(s) after final positioning")
                                 : tr("second(s) before moving on to next sequence"));
}

void SequenceSettingsPanel::ApplyEffectRule() {
    // Disabling the group keeps each edit's own Absolute rule for when it comes back.
    const bool placed = !FillsScreen(effect_->currentIndex());
    // Only the show groups depend on the effect. The start and end groups are not affected.
    show_x_->setEnabled(placed);
    show_y_->setEnabled(placed);
}

void SequenceSettingsPanel::ApplyWaitRule() {
    // A disabled seconds field is still read by Read.
    seconds_->setEnabled(wait_->isChecked());
}

MediaSettingsPanel::MediaSettingsPanel(bool insert_wording, QWidget* parent) : QWidget(parent) {
    // This box uses the same id, 1240, as the image and text panel's clear box.
    clear_ = WithControlId(new QCheckBox(insert_wording ? tr("Clear screen before showing media/flash")
                                                        : tr("Clear screen at the beginning of the sequence"),
                                         this),
                           1240);
    wait_ = WithControlId(
        new QCheckBox(tr("&Wait while playing (Repeat is not permitted without wait option activated!)"),
                      this),
        1143);
    repeat_ = WithControlId(new ArrowField(this), 1052);
    // The arrow field stops at 100, while Read accepts typed counts up to kMaxPlayCount (999999).
    repeat_->BindInteger(1, kSpinMax);
    WithControlId(repeat_->edit(), 1034);
    // The field is capped at twice the width of seven nines.
    repeat_->setMaximumWidth(repeat_->fontMetrics().horizontalAdvance(QStringLiteral("9999999")) * 2);
    repeat_label_ = new QLabel(tr("&Repeat"), this);
    // The buddy makes the "&Repeat" mnemonic move focus to the edit.
    repeat_label_->setBuddy(repeat_->edit());
    auto* times = new QLabel(tr("time(s)"), this);

    // "&&" shows a literal ampersand rather than a mnemonic.
    auto* frame = new QGroupBox(tr("Position && size (Flash and Video files only)"), this);
    x_frame_ = WithControlId(new QGroupBox(tr("X position"), frame), 1433);
    y_frame_ = WithControlId(new QGroupBox(tr("Y position"), frame), 1434);
    x_absolute_ = WithControlId(new QRadioButton(tr("Absolute"), x_frame_), 1426);
    x_centred_ = WithControlId(new QRadioButton(tr("Centered"), x_frame_), 1427);
    y_absolute_ = WithControlId(new QRadioButton(tr("Absolute"), y_frame_), 1428);
    y_centred_ = WithControlId(new QRadioButton(tr("Centered"), y_frame_), 1429);
    x_ = WithControlId(new QLineEdit(x_frame_), 1146);
    y_ = WithControlId(new QLineEdit(y_frame_), 1147);
    // In each axis box the Absolute radio and the edit share row 0, with Centered below them.
    for (auto [box, absolute, centred, edit] : {std::tuple{x_frame_, x_absolute_, x_centred_, x_},
                                                std::tuple{y_frame_, y_absolute_, y_centred_, y_}}) {
        auto* grid = new QGridLayout(box);
        grid->addWidget(absolute, 0, 0);
        grid->addWidget(edit, 0, 1);
        grid->addWidget(centred, 1, 0);
    }
    auto* frame_row = new QHBoxLayout(frame);
    frame_row->addWidget(x_frame_);
    frame_row->addWidget(y_frame_);
    url_ = UrlBox(1018, this);

    auto* layout = new QGridLayout(this);
    layout->addWidget(clear_, 0, 0, 1, 4);
    layout->addWidget(wait_, 1, 0, 1, 4);
    layout->addWidget(repeat_label_, 2, 0);
    layout->addWidget(repeat_, 2, 1);
    layout->addWidget(times, 2, 2);
    layout->addWidget(frame, 3, 0, 1, 4);
    layout->addWidget(new QLabel(tr("Absolute media file URL (optional)"), this), 4, 0);
    layout->addWidget(url_, 4, 1, 1, 3);
    // Column 3 takes the spare width, so the repeat controls stay packed to the left.
    layout->setColumnStretch(3, 1);

    connect(clear_, &QCheckBox::clicked, this, &MediaSettingsPanel::UserChanged);
    connect(wait_, &QCheckBox::clicked, this, [this] {
        ApplyWaitRule();
        UserChanged();
    });
    connect(repeat_->edit(), &QLineEdit::textChanged, this, &MediaSettingsPanel::UserChanged);
    // Each radio click re-applies which edit is enabled before reporting the change.
    for (QRadioButton* r : {x_absolute_, x_centred_, y_absolute_, y_centred_})
        connect(r, &QRadioButton::clicked, this, [this] {
            ApplyRadioRule();
            UserChanged();
        });
    for (QLineEdit* e : {x_, y_}) connect(e, &QLineEdit::textEdited, this, &MediaSettingsPanel::UserChanged);
    ApplyWaitRule();
}

void MediaSettingsPanel::UserChanged() {
    if (!filling_) emit changed();
}

// Fill leaves the edits' enabled state to EnableForMediaKind, which the media page calls after
// Fill.
void MediaSettingsPanel::Fill(const CWizardSequence& s) {
    filling_ = true;
    clear_->setChecked(s.ClearFirst != 0);
    wait_->setChecked(s.WaitForMedia != 0);
    repeat_->edit()->setText(QString::number(s.PlayCount));
    // Any mode other than kPositionMode (5), such as 0 or 1, shows as Centered.
    x_absolute_->setChecked(s.MediaXMode == kPositionMode);
    x_centred_->setChecked(s.MediaXMode != kPositionMode);
    y_absolute_->setChecked(s.MediaYMode == kPositionMode);
    y_centred_->setChecked(s.MediaYMode != kPositionMode);
    x_->setText(QString::number(s.MediaX));
    y_->setText(QString::number(s.MediaY));
    ApplyWaitRule();
    filling_ = false;
}

void MediaSettingsPanel::Read(CWizardSequence& s) const {
    s.ClearFirst = clear_->isChecked() ? 1 : 0;
    s.WaitForMedia = wait_->isChecked() ? 1 : 0;
    // The play count is read within 1 to 999999 even while Repeat is disabled.
    ReadField(repeat_->edit(), 1, kMaxPlayCount, s.PlayCount);
    // Read writes only 5 or 1, so any other mode taken in by Fill comes back as kCentredMode (1).
    s.MediaXMode = x_absolute_->isChecked() ? kPositionMode : kCentredMode;
    s.MediaYMode = y_absolute_->isChecked() ? kPositionMode : kCentredMode;
    ReadField(x_, -SequenceSettingsPanel::kPositionLimit, SequenceSettingsPanel::kPositionLimit, s.MediaX);
    ReadField(y_, -SequenceSettingsPanel::kPositionLimit, SequenceSettingsPanel::kPositionLimit, s.MediaY);
}

void MediaSettingsPanel::SetUrl(const std::string& url) {
    url_->setText(url.empty() ? QString() : WithScheme(url));
}

void MediaSettingsPanel::EnableForMediaKind(int media_kind, bool midi_keeps) {
    // The early return leaves every position control in its current state.
    if (media_kind == kMediaMidi && midi_keeps) return;
    const bool flash = media_kind == kMediaFlash, video = media_kind == kMediaAvi;
    // For kinds that are neither Flash nor video, the frames are disabled, and their child
    // controls with them.
    for (QWidget* w : {x_frame_, y_frame_}) w->setEnabled(flash || video);
    for (QWidget* w : {x_absolute_, x_centred_, y_absolute_, y_centred_}) w->setEnabled(flash);
    if (flash) {
        // For Flash, each edit follows its Absolute radio.
        ApplyRadioRule();
    } else {
        // For video, the edits are enabled whatever the radios hold. Other kinds disable them,
        // inside already disabled frames.
        x_->setEnabled(video);
        y_->setEnabled(video);
    }
}

void MediaSettingsPanel::ApplyRadioRule() {
    // Choosing Centered disables the edit but keeps its text, which Read still parses.
    x_->setEnabled(x_absolute_->isChecked());
    y_->setEnabled(y_absolute_->isChecked());
}

void MediaSettingsPanel::ApplyWaitRule() {
    // When Wait is off, the repeat field and its label are disabled together; the count is still
    // read.
    repeat_->setEnabled(wait_->isChecked());
    repeat_label_->setEnabled(wait_->isChecked());
}

}  // namespace skenvara
