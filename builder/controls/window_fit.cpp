#include "builder/controls/window_fit.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

namespace skenvara {
namespace {

// Names the scroll area that FitToScreen put around a window's contents.
constexpr char kScrolledContents[] = "screenFitContents";
// Marks a window that ScreenFit has fitted: a window is fitted when it first shows, not again.
constexpr char kFitted[] = "screenFitDone";

// The toolkit's own guess at a window manager's frame (its dialogs place themselves with it) where no
// shown window tells the real one: the borders beside and the title bar above.
constexpr QSize kFrameGuess(10, 40);

QSize FrameExtra() {
    QSize extra;
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        extra = extra.expandedTo(w->frameGeometry().size() - w->geometry().size());
    }
    // A frame beyond the guess is taken as a mistake of an embedding, as the toolkit takes it.
    if (extra.width() <= 0 || extra.height() <= 0 || extra.width() > kFrameGuess.width() ||
        extra.height() > kFrameGuess.height())
        return kFrameGuess;
    return extra;
}

QScrollArea* ScrollArea(const QWidget* window) {
    return window->findChild<QScrollArea*>(QLatin1String(kScrolledContents), Qt::FindDirectChildrenOnly);
}

// Whether `item` holds buttons and nothing else but room between them: a dialog's row of OK and Cancel.
bool IsButtonRow(QLayoutItem* item) {
    if (QWidget* w = item->widget()) return qobject_cast<QDialogButtonBox*>(w) != nullptr;
    QLayout* row = item->layout();
    if (!row) return false;
    bool buttons = false;
    for (int i = 0; i < row->count(); ++i) {
        QLayoutItem* part = row->itemAt(i);
        if (part->spacerItem()) continue;
        QWidget* w = part->widget();
        if (!qobject_cast<QPushButton*>(w) && !qobject_cast<QDialogButtonBox*>(w)) return false;
        buttons = true;
    }
    return buttons;
}

// Moves the window's layout, with the widgets in it, into a scroll area that takes the window's place; a
// row of buttons at the foot of a column stays below the scroll area, always in sight. The focus chain is
// kept as it was: moving widgets to another parent would reorder it.
void ScrollContents(QWidget* window) {
    QList<QWidget*> chain;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        chain.append(w);

    QLayout* layout = window->layout();
    const QMargins margins = layout->contentsMargins();
    QLayoutItem* buttons = nullptr;
    auto* column = qobject_cast<QBoxLayout*>(layout);
    if (column && column->direction() == QBoxLayout::TopToBottom && column->count() > 1 &&
        IsButtonRow(column->itemAt(column->count() - 1)))
        buttons = column->takeAt(column->count() - 1);

    auto* contents = new QWidget;
    contents->setLayout(layout);  // takes the layout, with its widgets, from the window
    auto* area = new QScrollArea(window);
    area->setObjectName(QLatin1String(kScrolledContents));
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidgetResizable(true);
    area->setWidget(contents);
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(area);
    if (buttons) {
        auto* foot = new QVBoxLayout;
        foot->setContentsMargins(margins.left(), 0, margins.right(), margins.bottom());
        if (QLayout* row = buttons->layout()) {
            foot->addLayout(row);
        } else {
            foot->addWidget(buttons->widget());
            delete buttons;
        }
        outer->addLayout(foot);
    }
    for (qsizetype i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
    // The window is showing already: a child made now shows only when told.
    if (window->isVisible()) area->show();
    outer->activate();
}

// The size `window` asks for: its layout's, its caption's width, and scroll bars where its scrolled
// contents overflow `room`.
QSize PreferredSize(const QWidget* window, QSize room) {
    QSize size;
    if (const QScrollArea* area = ScrollArea(window)) {
        // The scroll area's own hint is capped at a few dozen lines; its contents tell what they want, with
        // a scroll bar beside them where they overflow the room that the row of buttons below leaves.
        const QLayout* outer = window->layout();
        QSize foot(0, 0);
        if (outer->count() > 1) foot = outer->itemAt(1)->sizeHint() + QSize(0, outer->spacing());
        const QWidget* contents = area->widget();
        const QSize least = contents->minimumSizeHint();
        size = contents->sizeHint().expandedTo(least);
        if (least.height() > room.height() - foot.height())
            size.rwidth() += area->verticalScrollBar()->sizeHint().width();
        if (least.width() > room.width()) size.rheight() += area->horizontalScrollBar()->sizeHint().height();
        size = QSize(std::max(size.width(), foot.width()), size.height() + foot.height());
    } else {
        size = window->sizeHint();
        if (const QLayout* layout = window->layout(); layout && layout->hasHeightForWidth())
            size.setHeight(layout->totalHeightForWidth(size.width()));
    }
    size.setWidth(std::max(size.width(), CaptionWidth(window)));
    return size;
}

}  // namespace

int CaptionWidth(const QWidget* window) {
    if (window->windowTitle().isEmpty()) return 0;
    // Title bars draw their caption in a bold face of about the dialog font's size.
    QFont title_font = window->font();
    title_font.setBold(true);
    return QFontMetrics(title_font).horizontalAdvance(window->windowTitle()) + kTitleBarExtra;
}

QSize ScreenRoom(const QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return (screen->availableGeometry().size() - FrameExtra()).expandedTo(QSize(1, 1));
}

QRect KeptInside(QRect place, const QRect& area) {
    place.setSize(place.size().boundedTo(area.size()));
    place.moveRight(std::min(place.right(), area.right()));
    place.moveBottom(std::min(place.bottom(), area.bottom()));
    place.moveLeft(std::max(place.left(), area.left()));
    place.moveTop(std::max(place.top(), area.top()));
    return place;
}

void FitToScreen(QWidget* window) {
    if (!window->isWindow()) return;
    if (window->windowType() != Qt::Window && window->windowType() != Qt::Dialog) return;
    // A window without a frame places and sizes itself (the preview covers the whole screen).
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint)) return;
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return;
    // A fixed size is the window's own choice; a message box sizes itself as it shows.
    if (window->minimumSize() == window->maximumSize() || qobject_cast<QMessageBox*>(window)) return;
    const QSize room = ScreenRoom(window);
    QLayout* layout = window->layout();
    if (layout && !qobject_cast<QMainWindow*>(window) && !ScrollArea(window)) {
        layout->activate();
        const QSize least = layout->totalMinimumSize();
        if (least.width() > room.width() || least.height() > room.height()) ScrollContents(window);
    }
    const QSize wanted = window->testAttribute(Qt::WA_Resized) ? window->size() : PreferredSize(window, room);
    window->resize(wanted.boundedTo(room).expandedTo(window->minimumSize()));
}

void KeepCaptionWhole(QWidget* window) {
    if (!window->isVisible()) return;
    const int wanted = std::min(CaptionWidth(window), ScreenRoom(window).width());
    if (window->width() < wanted) window->resize(wanted, window->height());
}

ScreenFit::ScreenFit() {
    qApp->installEventFilter(this);
}

ScreenFit::~ScreenFit() {
    if (qApp) qApp->removeEventFilter(this);
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event) {
    // Show comes after the toolkit sized a window and before the window system maps it.
    if (event->type() == QEvent::Show && watched->isWidgetType() && !event->spontaneous()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w->isWindow() && !w->property(kFitted).toBool()) {
            w->setProperty(kFitted, true);
            FitToScreen(w);
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace skenvara
