/*
 * Builds the About dialog and places it once over its owner. The picture sits on top, the icon
 * beside a column of text lines, and a row holds the mail and home-page buttons with OK pushed to
 * the right. Both buttons hand a link to OpenOrTell through the services given at construction. On
 * the first show only, PlaceOverOwner centres the dialog over the owner's window, or over the
 * primary screen's free area when there is no owner. It then moves the dialog down by
 * kDropBelowCentre pixels and keeps it inside the screen.
 */
#include "builder/app/about_box.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "builder/app/product_picture.h"
#include "builder/controls/builder_string.h"
#include "builder/controls/frame_prompts.h"
#include "builder/controls/window_fit.h"
#include "builder/core/version_line.h"
#include "resources/string_ids.h"

namespace skenvara {
namespace {

constexpr int kDropBelowCentre = 17;

}  // namespace

CAboutBox::CAboutBox(BuilderServices& services, const QString& build_number, QWidget* parent)
    : QDialog(parent), services_(services), build_number_(build_number) {
    setWindowTitle(QString());
    auto* picture = new QLabel(this);
    picture->setPixmap(ProductPicture());
    auto* icon = new QLabel(this);
    icon->setPixmap(ProgramIcon().pixmap(32, 32));
    // Kept as a member so that VersionText reads back exactly the text shown; the object name lets
    // it be found with findChild.
    version_line_ = new QLabel(QString::fromStdString(VersionLine(build_number_.toStdString())), this);
    version_line_->setObjectName(QStringLiteral("version_line"));
    mail_button_ = new QPushButton(BuilderString(strings::builder::kMailButton), this);
    home_button_ = new QPushButton(BuilderString(strings::builder::kHomePageButton), this);
    auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok, this);

    auto* text = new QVBoxLayout;
    text->addWidget(version_line_);
    text->addWidget(new QLabel(BuilderString(strings::builder::kMakerName), this));
    text->addWidget(new QLabel(BuilderString(strings::builder::kSupportLine), this));
    text->addWidget(new QLabel(BuilderString(strings::builder::kHomePageLine), this));
    auto* info = new QHBoxLayout;
    info->addWidget(icon, 0, Qt::AlignTop);
    info->addLayout(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(mail_button_);
    buttons->addWidget(home_button_);
    // The stretch takes the spare width, so the mail and home buttons stay left and OK stays at
    // the right edge.
    buttons->addStretch(1);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    layout->addLayout(info);
    layout->addLayout(buttons);

    connect(ok, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // The mail link is built from the stored build number each time the button is clicked; `this`
    // as the context ends the connection when the dialog goes.
    connect(mail_button_, &QPushButton::clicked, this, [this] {
        OpenOrTell(services_, this, QString::fromStdString(SupportMailLink(build_number_.toStdString())),
                   HandOver::Mail);
    });
    connect(home_button_, &QPushButton::clicked, this, [this] {
        OpenOrTell(services_, this, BuilderString(strings::builder::kHomePageUrl), HandOver::Page);
    });
}

QString CAboutBox::VersionText() const {
    return version_line_->text();
}

void CAboutBox::PlaceOverOwner() {
    // With neither an owner's screen nor a primary screen there is nothing to place against, and
    // the dialog stays where it is.
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect over = parentWidget() ? parentWidget()->window()->frameGeometry() : QRect();
    // No owner, or an owner whose frame is empty, falls back to the screen's available area as the
    // thing to centre over.
    if (!over.isValid() || over.isEmpty()) over = screen->availableGeometry();
    QRect place(QPoint(), frameGeometry().size());
    // For example, an owner centred at (500, 400) puts the dialog's centre at (500, 417); a
    // 300x200 dialog then has its top-left near (350, 317).
    place.moveCenter(over.center() + QPoint(0, kDropBelowCentre));
    // Below an owner near the screen's edge it stays on the screen all the same.
    move(KeptInside(place, screen->availableGeometry()).topLeft());
}

void CAboutBox::showEvent(QShowEvent* event) {
    // The flag makes only the first show place the dialog, so a later show keeps where the user
    // moved it; placing runs before the base class handles the event.
    if (!placed_) {
        placed_ = true;
        PlaceOverOwner();
    }
    QDialog::showEvent(event);
}

}  // namespace skenvara
