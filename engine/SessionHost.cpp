/*
 * Stands in for a window: questions get No, and the password is either not kept or passed on to
 * the secret store.
 */
#include "SessionHost.h"

#include "SecretStore.h"

bool HeadlessHost::Ask(const QString& /*text*/, const QString& /*title*/) {
    return false;
}

void HeadlessHost::LoadPassword(PasswordLoaded done) {
    if (done) {
        done(std::nullopt);
    }
}

void HeadlessHost::StorePassword(std::string_view /*password*/) {}

void HeadlessHost::ErasePassword() {}

int HeadlessHost::VisibleRows(int loaded) const {
    return loaded;
}

void KeyringHost::LoadPassword(PasswordLoaded done) {
    LoadStoredPassword(std::move(done));
}

// The :: below picks the free function; without it this member would call itself without end.
void KeyringHost::StorePassword(std::string_view password) {
    ::StorePassword(password);
}

void KeyringHost::ErasePassword() {
    EraseStoredPassword();
}
