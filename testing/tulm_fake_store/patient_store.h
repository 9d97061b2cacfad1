#pragma once

#include "testing/tulm_fake_backend/fake_tulm_backend.h"
#include "testing/tulm_fake_store/fake_store.h"

#include "tulm_api/proto/patient.pb.h"
#include "tulm_api/proto/user_tenant.pb.h"

#include <optional>

#include <string>
#include <vector>

namespace movra::fake {

// Helpers the customer, patient and search behaviours share.
struct PatientOfOwner
{
    std::string id;
    std::string name;
    bool liveStock = false;
};

// The animals, then the populations, of one customer, each in creation order.
std::vector<PatientOfOwner> patientsOfOwner(const FakeStore& store, const std::string& ownerId);
// The customers of a practice in creation order; every customer when `practice` is empty.
std::vector<std::string> ownerIdsOfPractice(const FakeStore& store, const std::string& practice);
// The calling practice ("tenant-id"), empty when the call names none.
std::string practiceOf(const FakeCall& call);
// The medical cases a practice sees in creation order (its customers' cases and the unassigned
// cases of its lab devices); every case when `practice` is empty.
std::vector<std::string> caseIdsOfPractice(const FakeStore& store, const std::string& practice);
// The user the call's access token names (the identity provider's tokens for a named user end in
// ".<user id>"); none for a token that names nobody.
std::optional<User_UserServiceDto> namedCaller(const FakeStore& store, const FakeCall& call);
// The user a call is made by: the one its access token names, else the store's signed-in user.
std::optional<User_UserServiceDto> callingUser(const FakeStore& store, const FakeCall& call);
// The practices a user works at.
std::vector<std::string> practicesOfUser(const User_UserServiceDto& user);

} // namespace movra::fake
