/*
 * Sorts an answer by a chain of tests whose order matters. Clock skew and an ended session both
 * arrive as 401, so their flags are tested before the leftover statuses, or they would come out as
 * Refused.
 */
#include "cloud/CloudProblem.h"

namespace tvo::cloud {

CloudProblem problemOf(const CloudResponse& r) {
    if (r.statusCode >= 200 && r.statusCode < 300) return CloudProblem::None;
    if (r.statusCode == 0) return r.timedOut ? CloudProblem::TimedOut : CloudProblem::Unreachable;
    if (r.clockSkew) return CloudProblem::ClockSkew;
    if (r.sessionEnded) return CloudProblem::SessionEnded;
    if (r.statusCode == 429) return CloudProblem::RateLimited;
    if (r.statusCode == 422) return CloudProblem::InvalidInput;
    if (r.statusCode == 400) return r.error == "name taken" ? CloudProblem::NameTaken : CloudProblem::InvalidInput;
    if (r.statusCode >= 500) return CloudProblem::ServiceError;
    return CloudProblem::Refused;
}

}  // namespace tvo::cloud
