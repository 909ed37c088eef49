|CRT0001         |QCRTDTAQ   |Create a FIFO queue that keeps sender information|EXBASIC|SYSA|256|0|0|0|1|Tarnel example: queue basics|
|QRY0002         |QQRYDTAQ   |Query its attributes|EXBASIC|SYSA|
|SND0003         |QSNDDTAQ   |Send five bytes|EXBASIC|5|SYSA|HELLO|
|SND0004         |QSNDDTAQ   |Send with the queue name on the next line||
                 |EXBASIC|5|SYSA|WORLD|
|PUT0005         |QPUTDTAQ   |Put an entry whose data goes on over two lines|EXBASIC|12|SYSA|FIRST ||
  data goes on:  |HALF..|
|RCV0006         |QRCVDTAQ   |Receive the first entry with its sender|EXBASIC|SYSA|0|1|
|RCV0007         |QRCVDTAQ   |Receive the second, waiting up to 5 seconds|EXBASIC|SYSA|5|0|
|RCV0008         |QRCVDTAQ   |Receive the put entry|EXBASIC|SYSA|0|0|
|MSG0009         |QGETMSG    |The host's message on the last request|SYSA|
|                |SPACE      ||
|CLR0010         |QCLRDTAQ   |Clear the queue|EXBASIC|SYSA|
|DLT0011         |QDLTDTAQ   |Delete it again, so the file runs again|EXBASIC|SYSA|
|STP0012         |QSTPDTAQ   |End the conversation with the system|SYSA|
