#pragma once

#include "platform/component/event.h"

#include <cstdint>

namespace tv {

class SimpleReport;

// The order a list had before a search rebuilt it. The list opened again is offered its column
// while it opens (OfferOrder; it opens ascending), and given the whole order again afterwards
// where it took another (RestoreOrder: a downward order, or a list that opens unsorted).
struct KeptOrder {
    int16_t column = -1;   // -1: the list had no order of its own
    bool ascending = true;
};

KeptOrder OrderOf(const SimpleReport* list);
// While the connection lives, the list's FetchColumn answers the kept column.
ScopedConnection OfferOrder(Event<int16_t&>& fetchColumn, const KeptOrder& order);
void RestoreOrder(SimpleReport* list, const KeptOrder& order);

} // namespace tv
