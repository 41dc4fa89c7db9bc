#include "searchorder.h"

#include "catalogue/reports/simplereport.h"

namespace tv {

KeptOrder OrderOf(const SimpleReport* list)
{
    KeptOrder order;
    list->SortInfo(order.column, order.ascending);
    return order;
}

ScopedConnection OfferOrder(Event<int16_t&>& fetchColumn, const KeptOrder& order)
{
    return fetchColumn.connect([column = order.column](int16_t& offered) {
        if (column >= 0) offered = column;
    });
}

void RestoreOrder(SimpleReport* list, const KeptOrder& order)
{
    const KeptOrder now = OrderOf(list);
    if (order.column >= 0 && (now.column != order.column || now.ascending != order.ascending))
        list->Resort(order.column, order.ascending);
}

} // namespace tv
