// control_widgets.h: Qt widgets that behave as the standard controls.
#pragma once

#include "platform/win16.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

namespace win16u {

// A check box; a non-automatic one leaves its state to the program.
class CheckWidget : public QCheckBox {
  public:
    CheckWidget(bool automatic, QWidget *parent) : QCheckBox(parent), automatic_(automatic) {}

  protected:
    void nextCheckState() override {
        if (automatic_)
            QCheckBox::nextCheckState();
    }

  private:
    bool automatic_;
};

// A radio button; an automatic one checks itself (its group unchecks the
// others), a plain one leaves its state to the program.
class RadioWidget : public QRadioButton {
  public:
    RadioWidget(bool automatic, QWidget *parent) : QRadioButton(parent), automatic_(automatic) {
        setAutoExclusive(false);
    }
    bool automatic() const { return automatic_; }

  protected:
    // Qt's exclusive group also unchecks the previous button through this.
    void nextCheckState() override {
        if (automatic_)
            QRadioButton::nextCheckState();
    }

  private:
    bool automatic_;
};

// An edit field. Without automatic horizontal scrolling it takes only as
// much text as its visible width holds: a key that would make the text
// wider is refused.
class EditWidget : public QLineEdit {
  public:
    EditWidget(bool autoScroll, QWidget *parent);
    bool fits(const QString &text) const;

  private:
    bool autoScroll_;
};

// A list box; `quiet` is set while the program itself changes the
// selection, which sends no notification.
class ListWidget : public QListWidget {
  public:
    using QListWidget::QListWidget;
    bool quiet = false;
    bool sorted = false;
};

} // namespace win16u
