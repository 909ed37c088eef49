// control_widgets.cpp: the width limit of fixed edit fields.
#include "platform/user/control_widgets.h"

#include <QApplication>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>

namespace win16u {

namespace {

// Refuses typed or pasted input that would not fit the field's width.
class WidthValidator : public QValidator {
  public:
    WidthValidator(EditWidget *edit) : QValidator(edit), edit_(edit) {}
    State validate(QString &input, int &) const override {
        if (edit_->fits(input))
            return Acceptable;
        QApplication::beep();
        return Invalid;
    }

  private:
    EditWidget *edit_;
};

} // namespace

EditWidget::EditWidget(bool autoScroll, QWidget *parent)
    : QLineEdit(parent), autoScroll_(autoScroll) {
    if (!autoScroll)
        setValidator(new WidthValidator(this));
}

bool EditWidget::fits(const QString &text) const {
    if (autoScroll_)
        return true;
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
    QMargins m = textMargins();
    // QLineEdit keeps a margin of 2 pixels on each side of its text, and the
    // cursor needs one more.
    int room = r.width() - m.left() - m.right() - 2 * 2 - 1;
    return fontMetrics().horizontalAdvance(text) <= room;
}

} // namespace win16u
