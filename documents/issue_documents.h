#pragma once

#include <QString>

#include <functional>

namespace documents {

// One document issued from a bill, a customer order or a supply order: the
// executing document of type TargetType made by the database's copy of
// Source, with what Source's lines still have to execute.
struct IssueRequest
{
    int Source = 0;
    int TargetType = 0;
    // Asked when Source already has a child of TargetType ("Расход(ы) уже
    // есть. Продолжить?"); empty asks nothing. ChildInStates, when set,
    // tells whether such a child counts instead of any child of the type.
    QString ChildQuestion;
    std::function<bool()> ChildInStates;
    // True when a line still has something to execute; otherwise the
    // notice NothingLeft and nothing is made.
    std::function<bool()> HasOpenLine;
    QString NothingLeft;
    // The new document's state: StateWithRight when the user holds right
    // 17, else StateWithout.
    int StateWithRight = 100;
    int StateWithout = 100;
    // Shown when the database made nothing.
    QString Failure;
};

// Runs the request: the child question, the open-line test, the state by
// right 17, the copy with USER_SESSION/NOCHECKDOCCHANGE set to 1 on the main
// connection (cleared on every path, a failed copy included), then opens
// the new document modeless. The new key, 0 when nothing was made. throws
// what the copy throws (the session value already cleared)
int IssueDocument(const IssueRequest &Request);

// The request as a trade card's issue call: the card gives the source key
// and the open-line test, the request the rest. Request must outlive the
// call.
[[nodiscard]] std::function<int(int, std::function<bool()>)> IssueCallOf(IssueRequest &Request);

} // namespace documents
