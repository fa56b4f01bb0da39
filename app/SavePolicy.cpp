#include "app/SavePolicy.h"

#include "engine/people.h"

bool CanSavePeopleWithoutAsking() { return !kelmorra::PeopleChanged() && !kelmorra::PeopleLoadFailed(); }
