#include "builder/frame/start_dlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <span>

#include "builder/controls/builder_string.h"
#include "builder/profile/builder_settings.h"
#include "resources/start_pictures/start_pictures.h"
#include "resources/string_ids.h"

namespace skenvara {
namespace {

// In the order a press is tested against them, top to bottom.
constexpr int kPictureIds[] = {CStartDlg::kWizardPicture, CStartDlg::kEmptyScenePicture,
                               CStartDlg::kOpenPicture, CStartDlg::kFlashIntroPicture};

}  // namespace

CStartDlg::CStartDlg(BuilderSettings& settings, QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Welcome to Skenvara"));
    const struct {
        StartPicture art;
        QString text;
    } looks[] = {
        {StartPicture::Wizard, tr("Make a new screen saver with the wizard")},
        {StartPicture::EmptyScene, tr("Start with an empty scene")},
        {StartPicture::Open, tr("Open an existing project")},
        {StartPicture::Introduction, tr("See the introduction")},
    };
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < 4; ++i) {
        // A picture is one button holding the art and the words: Tab reaches it and Space or Enter chooses
        // it. Presses go to the dialog, which tests them against the pictures' rectangles.
        auto* picture = new QPushButton(this);
        picture->setObjectName(QStringLiteral("picture%1").arg(kPictureIds[i]));
        picture->setAccessibleName(looks[i].text);
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(picture, &QPushButton::clicked, this, [this, i] { done(kPictureIds[i]); });
        auto* row = new QHBoxLayout(picture);
        auto* art = new QLabel(picture);
        art->setObjectName(QStringLiteral("art"));
        const std::span<const uint8_t> png = StartPicturePng(looks[i].art);
        QPixmap pixmap;
        pixmap.loadFromData(png.data(), static_cast<uint>(png.size()), "PNG");
        art->setPixmap(pixmap);
        art->setFixedSize(kStartPictureSize, kStartPictureSize);
        art->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* words = new QLabel(QStringLiteral("<b>%1</b>").arg(looks[i].text.toHtmlEscaped()), picture);
        words->setObjectName(QStringLiteral("words"));
        words->setTextFormat(Qt::RichText);
        words->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(art);
        row->addWidget(words, 1);
        // A button sizes itself by its own text, so the art and the words (and the frame) give its size here.
        const QSize needed = row->totalSizeHint();
        picture->setMinimumSize(std::max(320, needed.width()),
                                std::max(kStartPictureSize + 12, needed.height()));
        pictures_[i] = picture;
        layout->addWidget(picture);
    }
    box_ = new QCheckBox(tr("Do not show me this window in the future"), this);
    layout->addWidget(box_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    layout->addWidget(buttons);
    // Enter means OK until a picture has the focus.
    buttons->button(QDialogButtonBox::Ok)->setFocus();
    box_->setChecked(settings.Get(setting::kStartDlg) != 0);
    connect(box_, &QCheckBox::clicked, this,
            [kept = &settings](bool on) { kept->Set(setting::kStartDlg, on ? 1 : 0); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

QPushButton* CStartDlg::picture(int id) const {
    for (int i = 0; i < 4; ++i)
        if (kPictureIds[i] == id) return pictures_[i];
    return nullptr;
}

void CStartDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QPoint at = event->position().toPoint();
        for (int i = 0; i < 4; ++i)
            if (pictures_[i]->rect().contains(pictures_[i]->mapFrom(this, at))) return done(kPictureIds[i]);
    }
    QDialog::mousePressEvent(event);
}

}  // namespace skenvara
