/*
 * Holds the settings of a one-field search and passes them to a window made on the first Execute.
 * Caption, field and query go to an existing window at once, or wait until it is made. The
 * defaults for comparison, case and sorting are read only at that making, so later changes to them
 * have no effect and the user's choices last.
 */
#include "views/search_info_dialog.h"

#include "views/search_info_form.h"

#include <QCheckBox>
#include <QRadioButton>

namespace views {

TSearchInfoDialog::TSearchInfoDialog(QObject *parent)
    : QObject(parent)
{}

// Defined here because unique_ptr needs the complete TSearchInfoForm to delete it.
TSearchInfoDialog::~TSearchInfoDialog() = default;

void TSearchInfoDialog::SetCaption(const QString &caption)
{
    m_caption = caption;
    if (m_form && !caption.isEmpty())
        m_form->setWindowTitle(caption);
}

void TSearchInfoDialog::SetFieldWhere(const QString &field)
{
    m_fieldWhere = field;
    if (m_form)
        m_form->FieldWhere = field;
}

void TSearchInfoDialog::SetSrcQuery(shell::TReopenQuery *query)
{
    m_query = query;
    if (m_form)
        m_form->SetQuery(query);
}

bool TSearchInfoDialog::Execute()
{
    if (!m_form) {
        m_form = std::make_unique<TSearchInfoForm>();
        m_form->FieldWhere = m_fieldWhere;
        m_form->SetQuery(m_query);
        if (!m_caption.isEmpty())
            m_form->setWindowTitle(m_caption);
        switch (DefaultCompare) {
        case TCompareTypes::tcContaining:
            m_form->SubRB->setChecked(true);
            break;
        case TCompareTypes::tcMoreEqual:
            m_form->MoreRB->setChecked(true);
            break;
        case TCompareTypes::tcLessEqual:
            m_form->LessRB->setChecked(true);
            break;
        case TCompareTypes::tcLike:
            m_form->LikeRB->setChecked(true);
            break;
        // The form's constructor has already checked EqualRB.
        case TCompareTypes::tiEqual:
            break;
        }
        m_form->UpCaseCB->setChecked(DefaultUpCase);
        m_form->SortCB->setChecked(DefaultSort);
    }
    return m_form->exec() == QDialog::Accepted;
}

} // namespace views
