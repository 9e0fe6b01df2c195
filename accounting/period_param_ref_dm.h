#pragma once

#include <memory>

namespace shell {
class TVariantMap;
}
namespace views {
class TKivSQLList;
}

namespace accounting {

// "Список параметров": the dated values of one period parameter, each new
// or changed row written through SET_PPL_VAL_DATE (the value of the period
// that holds the date), preset with the firm and goods item given.
[[nodiscard]] std::unique_ptr<views::TKivSQLList> PeriodParamList(int cdParam, int cdClientSelf, int cdMain);

// Without a result map the list opens modally for editing and answers false;
// with one it is a modal choice: the map is cleared, and filled with the
// chosen row's values when one was chosen (true).
bool ShowPeriodParams(int cdParam, int cdClientSelf, int cdMain, shell::TVariantMap *Result);

} // namespace accounting
