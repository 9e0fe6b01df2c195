#pragma once

#include <QString>

// Opening cards by key and copying documents: what reports, journals,
// balances and cards call when they hold a key.
namespace views {

// cdSignClient of a client; 0 when there is none. throws data::Error
[[nodiscard]] int GetClientKind(int cdClient);
// The employee (1), private-person (12) or client card, modeless. Kind 0 is
// read from the client. A card whose subsystem is not in this build says
// "Недоступно в этой версии".
void OpenClientCard(int cdClient, int Kind);
// Both 0 when the document does not exist.
void GetDocTypeAndClient(int cdDocum, int &cdSignDocum, int &cdClient);
// The card of a document (type 0 or 1: read from DocumRef), modal or not;
// the key when a modal card was saved, else -1.
int OpenDocument(int cdDocum, int DocType, int Mode, bool Modal);
// Opens the act of type ActType (80 or 81) belonging to a document, or
// creates it after asking.
void OpenChildAct(int cdDocumParent, int ActType, bool Open);
// The server's copy of a document (CopyDocum with the eight integers in
// order); cdDocumTo := the new key. throws data::Error
bool CopyDocument(int P1, int P2, int P3, int P4, int P5, int P6, int P7, int P8, int &cdDocumTo);
// Passes on a received promissory note chosen by its number; the new key,
// 0 when nothing was copied. throws data::Error (rolled back)
int CopyPromissoryNote();
// The cost-postings load window of one document; 0.
int LoadCostPostings(int cdDocum, int cdClientSelf, const QString &DateText);

} // namespace views
