// modal.h: the modal dialogs and message boxes and their nested loop.
#pragma once

#include "platform/testhooks.h"
#include "platform/user/wnd.h"

#include <QWidget>

namespace win16u {

// The top-level widget of a dialog or message box. Enter presses the
// default button (or the focused push button), Escape and the title bar's
// Close send the cancel command; neither closes the box by itself.
class DialogWidget : public QWidget {
  public:
    DialogWidget(HWND hwnd, QWidget *owner);

  protected:
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;

  private:
    HWND hwnd_;
};

// Makes the record and widget of a dialog or message box owned by `owner`.
Wnd *NewModalWindow(WndKind kind, HWND owner, WNDPROC proc);
// Shows the box above its owner.
void ShowModalWidget(Wnd *box);
// Disables its owner, tells the test observer, runs the
// nested loop until EndDialog, re-enables the owner, destroys the box and
// returns the EndDialog value.
int16_t RunModal(Wnd *box);
// The default window procedure of dialogs: calls the dialog procedure and
// handles what it leaves.
LRESULT DialogWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The test observer, called once a box is open.
void ModalOpened(const win16test::ModalBox &box);
// The modal boxes open now, innermost last.
const std::vector<HWND> &OpenModals();
// Raises and activates the innermost open box: a window disabled by a box
// that the window manager activates (the user clicked it) hands the
// activation on, so the keyboard reaches the box.
void ActivateOpenModal();

} // namespace win16u
