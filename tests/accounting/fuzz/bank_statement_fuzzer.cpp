#include "accounting/bank_exchange/bank_statement_parser.h"

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>

// Statement files come from outside (a bank's program, a mailed file): any
// bytes must give orders or a refusal, never a fault.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    accounting::BankStatementParser parser;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (parser.parse(bytes)) {
        for (const accounting::BankStatementOrder &order : parser.orders()) {
            if (!(order.summa > 0) || order.payer.account.size() > 40)
                __builtin_trap();
        }
    }
    return 0;
}
