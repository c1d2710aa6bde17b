#pragma once

// What the secondary windows hand to the main window along with a posted command.
extern int BidAuctionIndex;         // 901, 902: the auction's position when the dialog opened
extern char BidItemNumber[30];      // 901, 902: the auction's item number; found again by it
extern char PendingSnipeAmount[15]; // 901
extern char PendingSnipeQuantity[15];
extern char PendingSnipeKey[100];
extern char EmailTarget[76];   // 801: seller or high bidder
extern char EnteredUserId[66]; // 13
extern char EnteredPassword[30];
