#pragma once

#include <initializer_list>

namespace controls {
class TKivQuery;
}
namespace views {
class TDocumentForm;
}

namespace documents {

// What the view-form cards over plain joins (work orders, needs
// calculations) share with the plan and contract cards.

// Opens the header of the card's document: the view's key into :cdDocum,
// a missing row appended for a new document (key -1). throws rtl::Error
// "Не задан код документа!" for a view without key, "Нет документа с кодом
// N" for an existing key without header (another user deleted it since)
void OpenCardHeader(views::TDocumentForm &Form, controls::TKivQuery &Header);

// A new header's key as it is posted: NextKey of "DocumRef" into its
// CDDOCUM, handed to the view, the window's identity and report context and
// into the :cdDocum parameter of the header and of each query given.
// Nothing for a header that has its key. throws data::Error
void TakeNewDocumentKey(views::TDocumentForm &Form, controls::TKivQuery &Header,
                        std::initializer_list<controls::TKivQuery *> Queries);

// Rows a card fills only by its own commands: inserting is refused
// silently (data::Abort) unless a Scope is alive.
class RowInsertGate
{
public:
    // throws data::Abort outside a Scope
    void Check() const;

    class Scope
    {
    public:
        explicit Scope(RowInsertGate &gate)
            : m_gate(gate)
        {
            ++m_gate.m_open;
        }
        ~Scope() { --m_gate.m_open; }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        RowInsertGate &m_gate;
    };

private:
    int m_open = 0;
};

} // namespace documents
