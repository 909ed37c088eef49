/* zovdq-client.c: a short C program over the data queue library, as one
 * writes it against <zovdq/zovdq.h>: it creates a queue on the system given
 * (SYSA by default), sends an entry, receives it back with its sender
 * information, shows the host's message of a failed request, and deletes
 * the queue. Build it with
 *     cc zovdq-client.c $(pkg-config --cflags --libs zovdqw) -o zovdq-client
 * and run it as ./zovdq-client [SYSTEM]. Exit status 0 when every request
 * worked. */
#include <zovdq/zovdq.h>

#include <stdio.h>
#include <string.h>

/* Says which request failed, with its return code and the host's message. */
static int failed(const char *system, const char *what, int16_t rc) {
    char message[ZOVDQ_MESSAGE_SIZE];
    int16_t length = 0;
    if (ZOVDQ_GETMESSAGE(0, system, message, &length) != 0)
        message[0] = 0;
    fprintf(stderr, "%s: return code %d: %s\n", what, rc, message);
    return 1;
}

int main(int argc, char **argv) {
    const char *system = argc > 1 ? argv[1] : "SYSA";
    const char *queue = "EXAMPLEQ";
    char data[64];
    char sender[ZOVDQ_SENDER_INFO_SIZE];
    uint32_t length = sizeof data;
    int16_t rc;

    rc = ZOVDQ_CREATE(0, queue, system, sizeof data, ZOVDQ_SEQ_FIFO, ZOVDQ_FORCE_NO,
                      ZOVDQ_AUTH_EXCLUDE, ZOVDQ_SENDID_YES, "zovdq-client example");
    if (rc != ZOVDQ_RC_OK)
        return failed(system, "create", rc);
    rc = ZOVDQ_SEND(0, queue, system, "HELLO", 5);
    if (rc != ZOVDQ_RC_OK)
        return failed(system, "send", rc);
    /* Wait up to 5 seconds; length is the room given, then the entry's length. */
    rc = ZOVDQ_RECEIVE(0, queue, system, 5, ZOVDQ_SENDID_YES, data, &length, sender);
    if (rc != ZOVDQ_RC_OK)
        return failed(system, "receive", rc);
    /* The sender information: fixed-width fields, blank padded, no NULs. */
    printf("received %.*s from job %.10s, user profile %.10s\n", (int)length, data, sender,
           sender + 26);
    /* A second receive finds the queue empty: return code 26 and a message. */
    rc = ZOVDQ_RECEIVE(0, queue, system, 0, ZOVDQ_SENDID_NO, data, &length, sender);
    if (rc == ZOVDQ_RC_NO_ENTRY)
        failed(system, "receive again (expected)", rc);
    rc = ZOVDQ_DELETE(0, queue, system);
    if (rc != ZOVDQ_RC_OK)
        return failed(system, "delete", rc);
    ZOVDQ_STOP(0, system);
    return 0;
}
