/*
 * Holds the table that ties each label line of an item page to a record field, its size and the
 * way its value is read. The parser walks this table and reaches the field through LabelField, so
 * a plain new label needs only a row here and a matching array size.
 */
#include "ItemPage.h"

#include <cstddef>

// Expands to two initializers, fieldOffset and fieldSize; for FirstBid the size is 15.
#define LOTSENTRY_FIELD(f) offsetof(AuctionRecord, f), sizeof(AuctionRecord::f)

// Lookup order matters only in that every label is distinct; the table is the page
// format: label line, then its value on the next line.
const ItemLabel ItemLabels[13] = {
    {"Starts at", LOTSENTRY_FIELD(CurrentBid), true, LabelAction::ReserveOnly},
    {"Currently", LOTSENTRY_FIELD(CurrentBid), true, LabelAction::CurrentAmount},
    {"First bid", LOTSENTRY_FIELD(FirstBid), true, LabelAction::Amount},
    {"Quantity", LOTSENTRY_FIELD(Quantity), true, LabelAction::Count},
    {"# of bids", LOTSENTRY_FIELD(BidCount), true, LabelAction::FirstWord},
    {"Time left", LOTSENTRY_FIELD(TimeLeftText), true, LabelAction::Text},
    {"Location", LOTSENTRY_FIELD(Location), true, LabelAction::Text},
    {"Started", LOTSENTRY_FIELD(StartedText), true, LabelAction::Text},
    {"Ends", LOTSENTRY_FIELD(EndsText), true, LabelAction::Text},
    {"Seller (Rating)", LOTSENTRY_FIELD(Seller), true, LabelAction::Text},
    {"High bid", LOTSENTRY_FIELD(HighBidder), true, LabelAction::Text},
    {"Lowest", LOTSENTRY_FIELD(LowestBid), false, LabelAction::Lowest},
    {"High bids", LOTSENTRY_FIELD(HighBidder), false, LabelAction::DutchHighBids},
};

#undef LOTSENTRY_FIELD

char* LabelField(const ItemLabel& label, AuctionRecord& record) {
    // The offset counts bytes, hence the cast to char*. The result carries no length, so writers
    // must pass fieldSize along.
    return reinterpret_cast<char*>(&record) + label.fieldOffset;
}
