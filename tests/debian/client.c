/* client.c: a small C program that another team would write against the
 * installed data queue library: it creates a queue, sends an entry, receives
 * it back and deletes the queue. Prints "ok" and exits 0 when all of it works. */
#include <zovdq/zovdq.h>

#include <stdio.h>
#include <string.h>

int main(void) {
    char data[16] = {0};
    char sender[36];
    uint32_t length = sizeof data;
    int16_t rc = ZOVDQ_CREATE(0, "CLIENTQ", "SYSA", 64, ZOVDQ_SEQ_FIFO, 0, ZOVDQ_AUTH_EXCLUDE, 0,
                              "installed library");
    if (rc == 0)
        rc = ZOVDQ_SEND(0, "CLIENTQ", "SYSA", "HELLO", 5);
    if (rc == 0)
        rc = ZOVDQ_RECEIVE(0, "CLIENTQ", "SYSA", 0, 0, data, &length, sender);
    if (rc == 0 && (length != 5 || memcmp(data, "HELLO", 5) != 0))
        rc = -1;
    if (rc == 0)
        rc = ZOVDQ_DELETE(0, "CLIENTQ", "SYSA");
    if (rc != 0) {
        printf("failed: return code %d\n", rc);
        return 1;
    }
    printf("ok\n");
    return 0;
}
