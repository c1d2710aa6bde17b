/*
 * Defines the shared hand-over buffers, all zero or empty at program start.
 */
#include "HandOver.h"

int BidAuctionIndex = 0;
char BidItemNumber[30] = {};
char PendingSnipeAmount[15] = {};
char PendingSnipeQuantity[15] = {};
char PendingSnipeKey[100] = {};
char EmailTarget[76] = {};
char EnteredUserId[66] = {};
char EnteredPassword[30] = {};
