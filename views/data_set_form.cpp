#include "views/data_set_form.h"

#include <QKeyEvent>

namespace views {

TDataSetForm::TDataSetForm(QWidget *parent)
    : QDialog(parent)
{}

TDataSetForm::~TDataSetForm() = default;

void TDataSetForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && EscCloses) {
        if (OnEscape)
            OnEscape(*this);
        else
            done(QDialog::Rejected);
        event->accept();
        return;
    }
    // Escape of a card closes it only when the card says so.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace views
