/*
 * Creates requests, names their methods, and ties a request's lifetime to its response.
 */
#include "engine/HttpRequest.h"

#include "engine/HttpResponse.h"

namespace tvo {

HttpRequest* HttpRequest::create() { return createAutoreleased<HttpRequest>(); }

const char* HttpRequest::typeName(Type type) {
    switch (type) {
        case Type::GET: return "GET";
        case Type::POST: return "POST";
        case Type::PUT: return "PUT";
        case Type::DELETE: return "DELETE";
    }
    return "GET";
}

HttpResponse::HttpResponse(HttpRequest* request) : m_request(request) {
    // Keeps getHttpRequest() valid for as long as the response lives, even after the client
    // releases the request.
    if (m_request) m_request->retain();
}

HttpResponse::~HttpResponse() {
    if (m_request) m_request->release();
}

}  // namespace tvo
