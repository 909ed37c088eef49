/* zovdq.h: the data queue library ZOVDQW.
 *
 * Every function returns a signed 16-bit return code, 0 = success. The first
 * argument is the caller's window handle, a plain 16-bit value that the
 * library does not use. Texts are NUL-terminated Windows-1252 strings.
 */
#ifndef ZOVDQ_H
#define ZOVDQ_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZOVDQ_API __attribute__((visibility("default")))

typedef uint16_t ZOVDQ_HWND;

ZOVDQ_API int16_t ZOVDQ_CREATE(ZOVDQ_HWND hwnd, const char *queue, const char *system,
                               uint32_t maxLength, int16_t sequence, int16_t force,
                               int16_t authority, int16_t sendId, const char *description);
ZOVDQ_API int16_t ZOVDQ_CREATEKEYED(ZOVDQ_HWND hwnd, const char *queue, const char *system,
                                    uint32_t maxLength, int16_t force, int16_t authority,
                                    int16_t sendId, const char *description, int16_t keyLength);
ZOVDQ_API int16_t ZOVDQ_CLEAR(ZOVDQ_HWND hwnd, const char *queue, const char *system);
ZOVDQ_API int16_t ZOVDQ_DELETE(ZOVDQ_HWND hwnd, const char *queue, const char *system);

ZOVDQ_API int16_t ZOVDQ_SEND(ZOVDQ_HWND hwnd, const char *queue, const char *system,
                             const void *data, uint32_t length);
ZOVDQ_API int16_t ZOVDQ_PUT(ZOVDQ_HWND hwnd, const char *queue, const char *system,
                            const void *data, uint32_t length);
ZOVDQ_API int16_t ZOVDQ_SENDKEYED(ZOVDQ_HWND hwnd, const char *queue, const char *system,
                                  const void *data, uint32_t length, const char *key);
ZOVDQ_API int16_t ZOVDQ_PUTKEYED(ZOVDQ_HWND hwnd, const char *queue, const char *system,
                                 const void *data, uint32_t length, const char *key);

/* senderInfo: 36 bytes; recLength: in the room of data, out the entry's length. */
ZOVDQ_API int16_t ZOVDQ_RECEIVE(ZOVDQ_HWND hwnd, const char *queue, const char *system,
                                int32_t waitTime, int16_t sendId, void *data,
                                uint32_t *recLength, char *senderInfo);
ZOVDQ_API int16_t ZOVDQ_RECEIVEREQUEST(ZOVDQ_HWND hwnd, const char *queue, const char *system,
                                       int32_t waitTime, int16_t sendId, void *data,
                                       uint32_t *recLength, char *senderInfo);
/* recKey: 300 bytes. */
ZOVDQ_API int16_t ZOVDQ_RECEIVEKEYED(ZOVDQ_HWND hwnd, const char *queue, const char *system,
                                     int32_t waitTime, const char *key, const char *searchOrder,
                                     int16_t sendId, void *data, uint32_t *recLength,
                                     char *recKey, char *senderInfo);
ZOVDQ_API int16_t ZOVDQ_RECEIVEREQUESTKEYED(ZOVDQ_HWND hwnd, const char *queue,
                                            const char *system, int32_t waitTime,
                                            const char *key, const char *searchOrder,
                                            int16_t sendId, void *data, uint32_t *recLength,
                                            char *recKey, char *senderInfo);
ZOVDQ_API int16_t ZOVDQ_RECEIVEDATA(ZOVDQ_HWND hwnd, const char *queue, const char *system);
ZOVDQ_API int16_t ZOVDQ_RECEIVEDATAKEYED(ZOVDQ_HWND hwnd, const char *queue, const char *system,
                                         const char *key);
ZOVDQ_API int16_t ZOVDQ_CANCELREQUEST(ZOVDQ_HWND hwnd, const char *queue, const char *system);
ZOVDQ_API int16_t ZOVDQ_CANCELREQUESTKEYED(ZOVDQ_HWND hwnd, const char *queue,
                                           const char *system, const char *key);

/* description: 100 bytes. */
ZOVDQ_API int16_t ZOVDQ_QUERY(ZOVDQ_HWND hwnd, const char *queue, const char *system,
                              uint32_t *maxLength, int16_t *sequence, int16_t *force,
                              int16_t *sendId, char *description, int16_t *keyLength);
ZOVDQ_API int16_t ZOVDQ_SETMODE(ZOVDQ_HWND hwnd, const char *system, uint32_t mode);
/* message: 152 bytes. */
ZOVDQ_API int16_t ZOVDQ_GETMESSAGE(ZOVDQ_HWND hwnd, const char *system, char *message,
                                   int16_t *messageLength);
ZOVDQ_API int16_t ZOVDQ_STOP(ZOVDQ_HWND hwnd, const char *system);
ZOVDQ_API int16_t ZOVDQ_GETCAPABILITY(ZOVDQ_HWND hwnd, int16_t *level);

#ifdef __cplusplus
}
#endif

#endif /* ZOVDQ_H */
