/*
 * Holds the mutation text, which hands $inputParams to the cloud function as its params and asks
 * for nothing but the result value.
 */
#include "backend/gateway/GetUserRandomSessionsGQL.h"

namespace GraphQLCodeGen {

const char* const GetUserRandomSessionsGQL::GetUserRandomSessionsDocument =
    "\n"
    "        mutation getUserRandomSessions($inputParams: Object) {\n"
    "          callCloudCode(\n"
    "            input: {functionName: GetUserRandomSessions, params: $inputParams}\n"
    "          ) {\n"
    "            result\n"
    "          }\n"
    "        }\n"
    "        ";

}  // namespace GraphQLCodeGen
