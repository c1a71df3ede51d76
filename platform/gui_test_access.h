// For tests only: the Qt objects behind numbered windows, gadgets, menu items, toolbar buttons
// and status bars, so that a test can send them real input events and look at what they show.
// The Qt Widgets classes tests drive come with this header: outside the GUI library, tests
// include no Qt Widgets header of their own. Program code goes through gui.h and never
// includes this header.
//
// Every call answers on the GUI thread only (nullptr elsewhere, and for unknown numbers).
#pragma once
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOption>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/gui.h"

namespace plat {

QWidget* gadgetWidget(int nr);
// The numbers of the gadgets that window `nr` holds (those inside its containers too), in
// increasing order.
std::vector<int> windowGadgets(int nr);
// The numbers of the windows open now, in increasing order.
std::vector<int> openWindows();
QWidget* windowWidget(int nr);
// Client (gadget-list) widget of a window.
QWidget* windowClientWidget(int nr);
QAction* menuItemAction(int menuNr, int itemNr);
QAction* toolBarAction(int nr, int itemNr);
QWidget* statusBarWidget(int nr);
// Where tab `index` of panel gadget `nr` shows, in its tab bar's coordinates (the tabs may lie
// in several rows).
QRect panelTabRect(int nr, int index);
// The font gadget `nr` was given (its window's, or the one the program set): a caption that
// does not fit in it shows in a smaller one.
QFont gadgetGivenFont(int nr);
// The primary screen's size as screenWidth() and screenHeight() report it and windows are
// centred on; 0, 0 gives the real screen again.
void setScreenSizeForTests(int width, int height);
// Called with every event the program's loop takes on the GUI thread (none: no hook).
void setEventSeenHook(std::function<void(const Event&)> hook);
// How many typed or pasted characters the fields refused so far (those no file can store).
int refusedCharacterCount();
// The most characters the user can type into a field widget (a line edit, or an editable combo
// and its line edit): its typing limit (setStringMaxLength), or 32767, the toolkit's own most,
// when it has none.
int fieldMaxLength(const QWidget* w);
// The separators a field refuses besides them (setRefusedCharacters), on the field or the combo
// box whose line it is.
QString refusedSeparatorsOf(const QWidget* field);

}  // namespace plat
