/*
 * The C entry point between the host program and the application library (data/app.so).
 *
 * The host loads the library, looks up MOVRA_APP_ENTRY_SYMBOL and calls it once with a
 * MovraAppHost.  Host and application share one Qt: view_slot is a QWidget* that the
 * application fills with its root widget (a child widget or a layout) before returning.
 * Everything in MovraAppHost stays valid until the optional shutdown function has run.
 *
 * Native features are reached through named channels that the host's plug-ins register.
 * Channel payloads are UTF-8 JSON texts.  The plug-ins are registered right after the entry
 * point returns, so the application calls channels from its event loop, not from the entry
 * point itself.
 */
#ifndef MOVRA_APP_ABI_H
#define MOVRA_APP_ABI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define MOVRA_APP_ABI_VERSION 1u

#define MOVRA_APP_ENTRY_SYMBOL "movra_app_main"
#define MOVRA_APP_SHUTDOWN_SYMBOL "movra_app_shutdown"

#if defined(__GNUC__)
#define MOVRA_APP_EXPORT __attribute__((visibility("default")))
#else
#define MOVRA_APP_EXPORT
#endif

/* Results of invoke_method and of the entry point. */
enum MovraAppStatus {
    MOVRA_APP_OK = 0,
    MOVRA_APP_ERROR = 1,           /* the handler failed; the reply carries {"error": text} */
    MOVRA_APP_NOT_IMPLEMENTED = 2, /* no such channel or method */
    MOVRA_APP_BAD_ARGUMENTS = 3    /* the arguments are not JSON */
};

/* Receives the reply of a method call; json is not NUL-terminated and lives only during the call. */
typedef void (*MovraAppReplyFn)(void* user, int status, const char* json, size_t json_length);

/* Receives events that a plug-in sends on a channel (for example files dropped onto the window). */
typedef void (*MovraAppEventFn)(void* user, const char* channel, const char* json, size_t json_length);

typedef struct MovraAppHost
{
    uint32_t abi_version; /* MOVRA_APP_ABI_VERSION */
    uint32_t struct_size; /* sizeof(MovraAppHost) as the host knows it */

    void* view_slot; /* QWidget*: the container the application fills */

    int argument_count;           /* the program's arguments after its own name */
    const char* const* arguments; /* UTF-8; an argument that was not valid text is "" */

    void* host_data; /* first parameter of the functions below */

    /* Calls a plug-in method synchronously on the UI thread.  reply (may be NULL) is called
       once when the status is MOVRA_APP_OK or MOVRA_APP_ERROR. */
    int (*invoke_method)(void* host_data, const char* channel, const char* method, const char* arguments_json,
                         MovraAppReplyFn reply, void* reply_user);

    /* Sets (or with handler NULL clears) the receiver of a channel's events. */
    int (*set_event_handler)(void* host_data, const char* channel, MovraAppEventFn handler, void* user);
} MovraAppHost;

/* Must put the application's view into host->view_slot; returns MOVRA_APP_OK on success. */
typedef int (*MovraAppMainFn)(const MovraAppHost* host);

/* Optional: called when the host releases the application, before the view is destroyed. */
typedef void (*MovraAppShutdownFn)(void);

#ifdef __cplusplus
}
#endif

#endif /* MOVRA_APP_ABI_H */
