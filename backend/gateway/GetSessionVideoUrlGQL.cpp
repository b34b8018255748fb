/*
 * Holds the mutation text, which hands $inputParams to the cloud function as its params and asks
 * only for the result.
 */
#include "backend/gateway/GetSessionVideoUrlGQL.h"

namespace GraphQLCodeGen {

const char* const GetSessionVideoUrlGQL::GetSessionVideoUrlDocument =
    "\n"
    "        mutation GetSessionVideoUrl($inputParams: Object) {\n"
    "          callCloudCode(input: {functionName: GetSessionVideoUrl, params: $inputParams}) {\n"
    "            result\n"
    "          }\n"
    "        }\n"
    "        ";

}  // namespace GraphQLCodeGen
