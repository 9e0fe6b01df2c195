#pragma once

#include "assetdesk/os_card_file.h"

#include <QByteArray>
#include <QDialog>

class QAction;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace controls {
class TKivDBGrid;
class TKivQuery;
class TKivRefEdit;
} // namespace controls
namespace data {
class Connection;
}

namespace assetdesk {

// The database's answers for the file's checks (references and the
// register's inventory numbers).
[[nodiscard]] OsCardLookups DatabaseLookups(data::Connection &Database);
// Writes every row of a checked file as a goods row and an inventory card of
// fixed assets in the department, all in one transaction; the number of
// cards written. throws data::Error with nothing written
int WriteOsCards(data::Connection &Database, const OsCardFile &File, int Department);

// "Загрузка карточек": inventory cards loaded from a ";" file of another
// accounting system into the chosen department, the whole file checked
// before anything is written. The service user's window.
class TLoadOSForm : public QDialog
{
    Q_OBJECT

public:
    explicit TLoadOSForm(QWidget *parent = nullptr);
    ~TLoadOSForm() override;

    // "Load to StringList": the open dialog, then the file.
    void LoadToStringListClick();
    // The file's bytes as if chosen (also the tests' way in).
    void LoadFile(const QString &FileName, const QByteArray &Bytes);
    // "Load All": the checks, the load, the window closed; a refusal keeps
    // it open with the reason shown.
    void LoadAllClick();
    // The installation's service user ([Menu] HistoryUser).
    [[nodiscard]] static bool IsServiceUser();

    QAction *LoadMI = nullptr;
    QLineEdit *FileNameE = nullptr;
    QPlainTextEdit *HeaderM = nullptr;
    controls::TKivRefEdit *FirmE = nullptr;
    controls::TKivQuery *CardsQ = nullptr;
    controls::TKivDBGrid *CardsG = nullptr;
    QPushButton *LoadAllBtn = nullptr;

private:
    QByteArray m_bytes;
    bool m_loaded = false;
};

void RegisterLoadOSForm();

} // namespace assetdesk
